import QtQuick 2.15
import Moxel 1.0
import "qrc:/assets.js" as Assets
import "qrc:/config.js" as Config

// The cursor, which moves single items, and the selection of several.
PieExpandedButton {
    id: selectButton

    function applyToCanvas(canvas) {
        canvas.currentShape = selectedTool
        canvas.lineWidth = Config.mediumThickness
    }

    objectName: "selectButton"
    defaultIcon: Assets.ICON_CURSOR_PRESSED.asset
    selectedTool: MoxelTypes.Cursor
    subArcDivisor: 2
    buttons: [
        PieButton { objectName: "cursorButton"; kind: "tool"; toolValue: MoxelTypes.Cursor; iconSource: Assets.ICON_CURSOR_PRESSED.asset },
        PieButton { objectName: "selectionButton"; kind: "tool"; toolValue: MoxelTypes.Selection; iconSource: Assets.ICON_CURSOR_SELECT_PRESSED.asset }
    ]

    Component.onCompleted: choose(subButton("tool", MoxelTypes.Cursor), false)
}
