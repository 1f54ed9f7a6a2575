import QtQuick 2.15
import Moxel 1.0

// A recording stand-in for the board's drawing surface: the tool settings as properties, every
// operation recorded in the call log as "canvas.<operation>" with the item's objectName.
Rectangle {
    id: canvas

    property int currentShape: MoxelTypes.Cursor
    property color lineColor: "black"
    property int lineWidth: 6
    property color brushColor: "transparent"
    property bool eraserMode: false
    property bool touchMode: false
    property bool touchActions: true
    property size visibleAreaSize: Qt.size(width, height)
    property bool undoEnabled: false
    property bool redoEnabled: false
    // A shape held selected by the select tool; another tool ends the selection, as the canvas's
    // tool change does.
    property bool hasSelected: false
    // Where the rubbish bin lies, in the canvas's coordinates.
    property rect rubbishBinArea: Qt.rect(-1, -1, 0, 0)
    property var rubbishBin: null
    property var deletedItems: []
    property bool textEditorActive: false

    signal screenCaptured(string filePath, bool done)
    signal captureFinished()
    signal longPressStarted(real x, real y)

    function _name(item) { return item ? item.objectName : "" }

    function lock(item) { callLog.record("canvas.lock", [_name(item)]) }
    function unlock(item) { callLog.record("canvas.unlock", [_name(item)]) }
    function shapeClicked(item) { callLog.record("canvas.shapeClicked", [_name(item)]) }
    function shapeReleased(item) { callLog.record("canvas.shapeReleased", [_name(item)]) }
    function updatePosition(item, dx, dy) { callLog.record("canvas.updatePosition", [_name(item), dx === undefined ? 0 : dx, dy === undefined ? 0 : dy]) }
    function endUpdatePosition(item) { callLog.record("canvas.endUpdatePosition", [_name(item)]) }
    function updateTransformation(item) { callLog.record("canvas.updateTransformation", [_name(item)]) }
    function endTransformation(item) { callLog.record("canvas.endTransformation", [_name(item)]) }
    function updateSize(item) { callLog.record("canvas.updateSize", [_name(item), item.width, item.height]) }
    function updateText(item, text) { callLog.record("canvas.updateText", [_name(item), text]) }
    function shapeOverRubbishBin(item, point) {
        var p = item.mapToItem(canvas, point.x, point.y)
        return p.x >= rubbishBinArea.x && p.x <= rubbishBinArea.x + rubbishBinArea.width
               && p.y >= rubbishBinArea.y && p.y <= rubbishBinArea.y + rubbishBinArea.height
    }
    function deleteItem(item, notify) {
        callLog.record("canvas.deleteItem", [_name(item), notify === undefined ? true : notify])
        deletedItems = deletedItems.concat([_name(item)])
        item.visible = false
    }
    function setRubbishBin(item) { rubbishBin = item; callLog.record("canvas.setRubbishBin") }
    function addImage(url, position, notify) { callLog.record("canvas.addImage", [String(url), position.x, position.y, notify]) }
    function addOfficeDocument(url, position, notify) { callLog.record("canvas.addOfficeDocument", [String(url), position.x, position.y, notify]) }
    function saveSnapshot(url) { callLog.record("canvas.saveSnapshot", [String(url)]) }
    function clean() { callLog.record("canvas.clean") }
    function attachDesktopScreenshot() { callLog.record("canvas.attachDesktopScreenshot") }

    color: "white"

    onCurrentShapeChanged: {
        if (currentShape !== MoxelTypes.Selection && currentShape !== MoxelTypes.Move)
            hasSelected = false
    }
}
