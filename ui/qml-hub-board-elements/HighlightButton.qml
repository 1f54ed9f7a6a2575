import QtQuick 2.15
import Moxel 1.0
import "qrc:/app_colors.js" as AppColors
import "qrc:/config.js" as Config

// The highlighter: colour on the first ring, width on the second.
PieExpandedButton {
    id: highlightButton

    function applyToCanvas(canvas) {
        canvas.currentShape = MoxelTypes.Highlight
        canvas.lineColor = selectedColor
        canvas.lineWidth = selectedThickness
        canvas.brushColor = "transparent"
    }

    objectName: "highlightButton"
    selectedTool: MoxelTypes.Highlight
    sneakSelectedColor: selectedColor
    tintedSubButtons: true
    subArcDivisor: 4
    iconItem: highlightIcon
    buttons: [
        PieButton { objectName: "highlightYellowButton"; kind: "color"; colorValue: AppColors.h_yellow },
        PieButton { objectName: "highlightOrangeButton"; kind: "color"; colorValue: AppColors.h_orange },
        PieButton { objectName: "highlightPinkButton"; kind: "color"; colorValue: AppColors.h_pink },
        PieButton { objectName: "highlightGreenButton"; kind: "color"; colorValue: AppColors.h_green }
    ]
    buttonsL2: [
        PieButton { objectName: "highlightThinButton"; kind: "width"; thicknessValue: Config.minHighlighterThickness },
        PieButton { objectName: "highlightMediumButton"; kind: "width"; thicknessValue: Config.mediumHighlighterThickness },
        PieButton { objectName: "highlightThickButton"; kind: "width"; thicknessValue: Config.maxHighlighterThickness }
    ]

    Component {
        id: highlightIcon
        HighlightIcon { lineColor: highlightButton.selectedColor }
    }

    Component.onCompleted: {
        choose(subButton("color", AppColors.h_yellow), false)
        choose(subButton("width", Config.initialHighlighterThickness), false)
    }
}
