import QtQuick 2.15
import Moxel 1.0
import "qrc:/assets.js" as Assets
import "qrc:/config.js" as Config

// Text boxes and post-it notes.
PieExpandedButton {
    id: textButton

    function applyToCanvas(canvas) {
        canvas.currentShape = selectedTool
        canvas.lineWidth = Config.mediumThickness
    }

    objectName: "textButton"
    defaultIcon: Assets.ICON_TEXT_PRESSED.asset
    selectedTool: MoxelTypes.Text
    subArcDivisor: 2
    buttons: [
        PieButton { objectName: "freeTextButton"; kind: "tool"; toolValue: MoxelTypes.Text; iconSource: Assets.ICON_TEXT_PRESSED.asset },
        PieButton { objectName: "postItButton"; kind: "tool"; toolValue: MoxelTypes.PostIt; iconSource: Assets.ICON_TEXT_NOTE_PRESSED.asset }
    ]

    Component.onCompleted: choose(subButton("tool", MoxelTypes.Text), false)
}
