import QtQuick 2.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/app_colors.js" as AppColors
import "qrc:/config.js" as Config

// Rectangles and ellipses: colour on the first ring; fill, shape and line width on the second.
PieExpandedButton {
    id: shapeButton

    function applyToCanvas(canvas) {
        canvas.currentShape = selectedTool
        canvas.lineColor = selectedColor
        canvas.lineWidth = selectedThickness
        canvas.brushColor = fillShape ? selectedColor : "transparent"
    }

    objectName: "shapeButton"
    defaultIcon: Assets.ICON_RECTANGLE_OUTLINE_PRESSED.asset
    selectedTool: MoxelTypes.Rectangle
    sneakSelectedColor: selectedColor
    tintedSubButtons: true
    buttons: [
        PieButton { objectName: "shapeBlackButton"; kind: "color"; colorValue: AppColors.black },
        PieButton { objectName: "shapeRedButton"; kind: "color"; colorValue: AppColors.red },
        PieButton { objectName: "shapeYellowButton"; kind: "color"; colorValue: AppColors.yellow },
        PieButton { objectName: "shapeGreenButton"; kind: "color"; colorValue: AppColors.green },
        PieButton { objectName: "shapeBlueButton"; kind: "color"; colorValue: AppColors.blue }
    ]
    buttonsL2: [
        PieButton { objectName: "fillButton"; kind: "fill"; toggleStyle: true; iconSource: Config.toolbarIcons.fillShape.asset },
        PieButton { objectName: "rectangleButton"; kind: "tool"; toolValue: MoxelTypes.Rectangle; iconSource: Assets.ICON_RECTANGLE_OUTLINE_PRESSED.asset },
        PieButton { objectName: "ellipseButton"; kind: "tool"; toolValue: MoxelTypes.Ellipse; iconSource: Assets.ICON_OVAL_OUTLINE_PRESSED.asset },
        PieButton { objectName: "shapeThinButton"; kind: "width"; thicknessValue: Config.minThickness },
        PieButton { objectName: "shapeMediumButton"; kind: "width"; thicknessValue: Config.mediumThickness },
        PieButton { objectName: "shapeThickButton"; kind: "width"; thicknessValue: Math.round(Units.dp(Config.maxThickness)) }
    ]

    Component.onCompleted: {
        choose(subButton("color", AppColors.black), false)
        choose(subButton("tool", MoxelTypes.Rectangle), false)
        choose(subButton("width", Config.mediumThickness), false)
        choose(subButton("fill"), false, false)
    }
}
