import QtQuick 2.15
import Moxel 1.0

// A recording stand-in for a board item: its state and type, and the operations that end a drag or
// a pinch recorded as "shape.<operation>".
Rectangle {
    id: shape

    property int currentState: MoxelTypes.Drawed
    property int type: MoxelTypes.Rectangle
    property bool pinchable: true
    property real uploadingPercent: 0
    property string shapeId: "{00000000-0000-0000-0000-000000000001}"

    function pinchEnabled() { return pinchable }
    function id() { return shapeId }
    function dragFinished(position) { callLog.record("shape.dragFinished", [position.x, position.y]) }
    function pinchFinished(scale, rotation) { callLog.record("shape.pinchFinished", [scale, rotation]) }

    transformOrigin: Item.Center
    color: "#cde"
}
