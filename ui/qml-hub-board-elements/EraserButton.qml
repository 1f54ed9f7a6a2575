import QtQuick 2.15
import Moxel 1.0
import "qrc:/assets.js" as Assets
import "qrc:/config.js" as Config

// The eraser: erase what the finger touches, erase a selection, or clear the whole board.
PieExpandedButton {
    id: eraserButton

    function applyToCanvas(canvas) {
        canvas.currentShape = selectedTool
        canvas.lineWidth = Config.mediumThickness
    }

    objectName: "eraserButton"
    defaultIcon: Assets.ICON_ERASER_PRESSED.asset
    selectedTool: MoxelTypes.Eraser
    buttons: [
        PieButton { objectName: "hitEraserButton"; kind: "tool"; toolValue: MoxelTypes.Eraser; iconSource: Assets.ICON_ERASER_PRESSED.asset },
        PieButton { objectName: "selectionEraserButton"; kind: "tool"; toolValue: MoxelTypes.EraseSelection; iconSource: Assets.ICON_ERASER_SELECTION_PRESSED.asset },
        PieButton { objectName: "cleanBoardButton"; kind: "action"; actionName: "cleanBoard"; hasShortcut: false; iconSource: Assets.ICON_ERASER_ALL_PRESSED.asset }
    ]

    Component.onCompleted: choose(subButton("tool", MoxelTypes.Eraser), false)
}
