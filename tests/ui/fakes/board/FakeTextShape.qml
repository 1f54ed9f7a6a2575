import QtQuick 2.15
import Moxel 1.0

// A recording stand-in for a text box or post-it note: the formatting the editor reads and writes,
// its text, and the operations that end an edit recorded as "shape.<operation>".
Rectangle {
    id: shape

    property int currentState: MoxelTypes.Drawed
    property int type: MoxelTypes.Text
    property bool createByUser: false
    property int alignment: 0
    property int cursorPosition: 0
    property int selectionStart: 0
    property int selectionEnd: 0
    property bool bold: false
    property bool italic: false
    property bool underline: false
    property color textColor: "black"
    property string fontFamily: "DejaVu Sans"
    property int fontSize: 18
    property bool bulletList: false
    property color backgroundColor: type === MoxelTypes.PostIt ? "#ffe401" : "transparent"
    property var target: null
    property string content: ""
    // An editor works on it (see IShape::editing).
    property bool editing: false

    signal textChanged(string shapeId, bool notifyPersistence)

    function text() { return content }
    function hasContent() { return content.length > 0 }
    function setText(text, notify) { callLog.record("shape.setText", [text, notify]) }
    function resizeFinished(position, size, text, colorChanged) {
        callLog.record("shape.resizeFinished", [position.x, position.y, size.width, size.height, colorChanged === undefined ? false : colorChanged])
    }
    function dragFinished(position) { callLog.record("shape.dragFinished", [position.x, position.y]) }

    color: type === MoxelTypes.PostIt ? backgroundColor : "transparent"
}
