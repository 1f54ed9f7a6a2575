import QtQuick 2.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/app_colors.js" as AppColors
import "qrc:/config.js" as Config

// Pen, line and arrow: colour on the first ring; tool and line width on the second.
PieExpandedButton {
    id: penButton

    function applyToCanvas(canvas) {
        canvas.currentShape = selectedTool
        canvas.lineColor = selectedColor
        canvas.brushColor = "transparent"
        canvas.lineWidth = selectedThickness
    }

    objectName: "penButton"
    defaultIcon: Assets.ICON_PEN.asset
    selectedTool: MoxelTypes.Pen
    sneakSelectedColor: selectedColor
    tintedSubButtons: true
    // The pen itself shows the pen with a line in its colour.
    iconItem: selectedTool === MoxelTypes.Pen ? penIcon : null
    buttons: [
        PieButton { objectName: "penBlackButton"; kind: "color"; colorValue: AppColors.black },
        PieButton { objectName: "penRedButton"; kind: "color"; colorValue: AppColors.red },
        PieButton { objectName: "penYellowButton"; kind: "color"; colorValue: AppColors.yellow },
        PieButton { objectName: "penGreenButton"; kind: "color"; colorValue: AppColors.green },
        PieButton { objectName: "penBlueButton"; kind: "color"; colorValue: AppColors.blue }
    ]
    buttonsL2: [
        PieButton { objectName: "penToolButton"; kind: "tool"; toolValue: MoxelTypes.Pen; iconSource: Assets.ICON_PEN.asset },
        PieButton { objectName: "lineButton"; kind: "tool"; toolValue: MoxelTypes.Line; iconSource: Assets.ICON_LINE_PRESSED.asset },
        PieButton { objectName: "arrowButton"; kind: "tool"; toolValue: MoxelTypes.Arrow; iconSource: Assets.ICON_ARROW_PRESSED.asset },
        PieButton { objectName: "penThinButton"; kind: "width"; thicknessValue: Config.minThickness },
        PieButton { objectName: "penMediumButton"; kind: "width"; thicknessValue: Config.mediumThickness },
        PieButton { objectName: "penThickButton"; kind: "width"; thicknessValue: Math.round(Units.dp(Config.maxThickness)) }
    ]

    Component {
        id: penIcon
        PenIcon { lineColor: penButton.selectedColor }
    }

    Component.onCompleted: {
        choose(subButton("color", AppColors.black), false)
        choose(subButton("tool", MoxelTypes.Pen), false)
        choose(subButton("width", Config.mediumThickness), false)
    }
}
