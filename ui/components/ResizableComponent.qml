import QtQuick 2.15
import "qrc:/components/colors.js" as Colors

// A frame with resize handles on its corners and edges. It reports the new width and height while
// a handle is dragged (the owner resizes it) and moves itself when its left or top edge is
// dragged; no side becomes shorter than minRectSize.
Rectangle {
    id: component

    property bool visibleRulers: true
    property real rulersSize: 10
    property real rulersScale: 1.0
    property real roundedCorner: 10
    property real minRectSize: 50
    property bool draggable: false
    property bool resizable: false
    property bool scaleEnabled: false
    property color rulersColor: "white"
    property color rulersBorderColor: Colors.appBlue

    signal resized()
    signal newWidth(var value)
    signal newHeight(var value)

    // A handle moved by d (in the coordinates of the frame's parent): the edges that it carries.
    function _dragHandle(handle, d) {
        if (handle.right)
            newWidth(Math.max(minRectSize, width + d.x))
        if (handle.bottom)
            newHeight(Math.max(minRectSize, height + d.y))
        // The left and top edges move with the pointer; at the minimum they stop, so that the
        // opposite edge stays where it is.
        if (handle.left) {
            var leftWidth = Math.max(minRectSize, width - d.x)
            x += width - leftWidth
            newWidth(leftWidth)
        }
        if (handle.top) {
            var topHeight = Math.max(minRectSize, height - d.y)
            y += height - topHeight
            newHeight(topHeight)
        }
    }

    color: "transparent"
    border.width: 3
    border.color: "transparent"

    MouseArea {
        objectName: "dragArea"
        anchors.fill: parent
        enabled: component.draggable
        visible: enabled
        drag.target: component
    }

    Repeater {
        model: [
            { name: "topLeft", left: true, top: true, right: false, bottom: false, side: false, cursor: Qt.SizeFDiagCursor },
            { name: "top", left: false, top: true, right: false, bottom: false, side: true, cursor: Qt.SizeVerCursor },
            { name: "topRight", left: false, top: true, right: true, bottom: false, side: false, cursor: Qt.SizeBDiagCursor },
            { name: "right", left: false, top: false, right: true, bottom: false, side: true, cursor: Qt.SizeHorCursor },
            { name: "bottomRight", left: false, top: false, right: true, bottom: true, side: false, cursor: Qt.SizeFDiagCursor },
            { name: "bottom", left: false, top: false, right: false, bottom: true, side: true, cursor: Qt.SizeVerCursor },
            { name: "bottomLeft", left: true, top: false, right: false, bottom: true, side: false, cursor: Qt.SizeBDiagCursor },
            { name: "left", left: true, top: false, right: false, bottom: false, side: true, cursor: Qt.SizeHorCursor }
        ]

        Rectangle {
            id: handle

            readonly property var edges: modelData
            readonly property bool horizontalEdge: edges.side && (edges.top || edges.bottom)
            readonly property bool verticalEdge: edges.side && (edges.left || edges.right)
            // Without visible rulers a side handle is the whole edge.
            readonly property bool wholeEdge: edges.side && !component.visibleRulers

            objectName: "handle_" + edges.name
            // Above whatever the owner puts into the frame.
            z: 10
            visible: component.resizable && (!edges.side || !component.scaleEnabled)
            enabled: visible
            width: wholeEdge && horizontalEdge ? component.width : component.rulersSize
            height: wholeEdge && verticalEdge ? component.height : component.rulersSize
            x: (edges.left ? 0 : (edges.right ? component.width : component.width / 2)) - width / 2
            y: (edges.top ? 0 : (edges.bottom ? component.height : component.height / 2)) - height / 2
            radius: component.roundedCorner
            color: wholeEdge ? "transparent" : component.rulersColor
            border.color: wholeEdge ? "transparent" : component.rulersBorderColor
            scale: component.rulersScale

            MouseArea {
                property point last

                function pointerInParent(mouse) {
                    var host = component.parent ? component.parent : component
                    return mapToItem(host, mouse.x, mouse.y)
                }

                anchors.fill: parent
                // Small handles are easier to take with a margin around them.
                anchors.margins: handle.wholeEdge ? 0 : -component.rulersSize / 2
                cursorShape: handle.edges.cursor
                preventStealing: true
                onPressed: last = pointerInParent(mouse)
                onPositionChanged: {
                    var now = pointerInParent(mouse)
                    var d = Qt.point(now.x - last.x, now.y - last.y)
                    last = now
                    component._dragHandle(handle.edges, d)
                }
                onReleased: component.resized()
            }
        }
    }
}
