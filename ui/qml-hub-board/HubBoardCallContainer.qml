import QtQuick 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-board/config-hub-board-call.js" as CallConfig

// The floating call window over an open workspace: moved by its strip or its inside, kept in the
// main window, resized by its edges and corners within fixed limits. The start-call screen and the
// call view are placed into its container.
Rectangle {
    id: callWindow

    readonly property alias container: inner
    // The expand and minimise buttons work only during a connected call.
    property bool inCall: false
    readonly property real minimumWidth: Units.dp(CallConfig.callWindow.minimumWidth)
    readonly property real maximumWidth: Units.dp(CallConfig.callWindow.maximumWidth)
    readonly property real minimumHeight: Units.dp(CallConfig.callWindow.minimumHeight)
    readonly property real maximumHeight: Units.dp(CallConfig.callWindow.maximumHeight)

    signal maximized()
    signal minimized()

    // Moves the window by dx, dy, never out of its parent.
    function moveBy(dx, dy) {
        if (!parent)
            return
        x = Math.max(0, Math.min(parent.width - width, x + dx))
        y = Math.max(0, Math.min(parent.height - height, y + dy))
    }

    // An edge takes a new size only within the limits; the left and top edges move the origin.
    function resizeEdge(edge, delta) {
        if (edge === "left" || edge === "right") {
            var newWidth = width + (edge === "left" ? -delta : delta)
            if (newWidth < minimumWidth || newWidth > maximumWidth)
                return
            if (edge === "left")
                x += width - newWidth
            width = newWidth
        } else {
            var newHeight = height + (edge === "top" ? -delta : delta)
            if (newHeight < minimumHeight || newHeight > maximumHeight)
                return
            if (edge === "top")
                y += height - newHeight
            height = newHeight
        }
    }

    // A corner clamps to the limits and moves the origin only when it did not clamp.
    function resizeCorner(left, top, dx, dy) {
        var wantedWidth = width + (left ? -dx : dx)
        var wantedHeight = height + (top ? -dy : dy)
        var newWidth = Math.max(minimumWidth, Math.min(maximumWidth, wantedWidth))
        var newHeight = Math.max(minimumHeight, Math.min(maximumHeight, wantedHeight))
        if (left && newWidth === wantedWidth)
            x += width - newWidth
        if (top && newHeight === wantedHeight)
            y += height - newHeight
        width = newWidth
        height = newHeight
    }

    width: Units.dp(CallConfig.callWindow.width)
    height: Units.dp(CallConfig.callWindow.height)
    x: parent ? parent.width - width - Units.dp(CallConfig.callWindow.rightMargin) : 0
    y: parent ? parent.height - height - Units.dp(CallConfig.callWindow.bottomMargin) : 0
    radius: Units.dp(CallConfig.callWindow.radius)
    color: CallConfig.callWindow.frameColor
    border.width: Units.dp(CallConfig.callWindow.border)
    border.color: CallConfig.callWindow.frameColor

    // Set once, so that parent resizes do not pull the window back to its start.
    Component.onCompleted: { x = x; y = y }

    // One touch point at most; touches here never reach the workspace below.
    MultiPointTouchArea {
        anchors.fill: parent
        maximumTouchPoints: 1
        mouseEnabled: false
    }

    // Moving by the strip or by the inner area.
    MouseArea {
        id: mover
        objectName: "dragArea"
        anchors.fill: parent
        property point last
        preventStealing: true
        onPressed: last = mapToItem(callWindow.parent, mouse.x, mouse.y)
        onPositionChanged: {
            var point = mapToItem(callWindow.parent, mouse.x, mouse.y)
            callWindow.moveBy(point.x - last.x, point.y - last.y)
            last = point
        }
    }

    Rectangle {
        id: inner
        objectName: "callContainer"
        anchors.fill: parent
        anchors.margins: Units.dp(CallConfig.callWindow.border)
        anchors.topMargin: Units.dp(CallConfig.callWindow.dragStripHeight)
        color: CallConfig.callWindow.innerColor
        clip: true
    }

    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(CallConfig.callWindow.buttonRightMargin)
        anchors.topMargin: -Units.dp(2)
        spacing: Units.dp(CallConfig.callWindow.buttonSpacing)
        // Above the resize handles of the top edge.
        z: 5

        Image {
            objectName: "minimiseButton"
            width: Units.dp(CallConfig.callWindow.buttonSize)
            height: width
            source: Assets.ICON_MINIMISE_ALT.asset
            sourceSize: Qt.size(width, height)
            opacity: callWindow.inCall ? 1 : CallConfig.callWindow.disabledOpacity
            MouseArea { anchors.fill: parent; enabled: callWindow.inCall; onClicked: callWindow.minimized() }
        }
        Image {
            objectName: "expandButton"
            width: Units.dp(CallConfig.callWindow.buttonSize)
            height: width
            source: Assets.ICON_EXPAND.asset
            sourceSize: Qt.size(width, height)
            opacity: callWindow.inCall ? 1 : CallConfig.callWindow.disabledOpacity
            MouseArea { anchors.fill: parent; enabled: callWindow.inCall; onClicked: callWindow.maximized() }
        }
    }

    // The eight handles: edges resize within the limits, corners clamp.
    Repeater {
        model: [
            { name: "left", left: true, top: false, right: false, bottom: false },
            { name: "right", left: false, top: false, right: true, bottom: false },
            { name: "top", left: false, top: true, right: false, bottom: false },
            { name: "bottom", left: false, top: false, right: false, bottom: true },
            { name: "topLeft", left: true, top: true, right: false, bottom: false },
            { name: "topRight", left: false, top: true, right: true, bottom: false },
            { name: "bottomLeft", left: true, top: false, right: false, bottom: true },
            { name: "bottomRight", left: false, top: false, right: true, bottom: true }
        ]
        delegate: MouseArea {
            readonly property var edge: modelData
            readonly property bool corner: (edge.left || edge.right) && (edge.top || edge.bottom)
            readonly property real handle: Units.dp(CallConfig.callWindow.handleSize)
            property point last
            objectName: "resize_" + edge.name
            z: corner ? 4 : 3
            preventStealing: true
            x: edge.left ? 0 : (edge.right ? callWindow.width - handle : handle)
            y: edge.top ? 0 : (edge.bottom ? callWindow.height - handle : handle)
            width: edge.left || edge.right ? handle : callWindow.width - 2 * handle
            height: edge.top || edge.bottom ? handle : callWindow.height - 2 * handle
            onPressed: last = mapToItem(callWindow.parent, mouse.x, mouse.y)
            onPositionChanged: {
                var point = mapToItem(callWindow.parent, mouse.x, mouse.y)
                var dx = point.x - last.x
                var dy = point.y - last.y
                last = point
                if (corner)
                    callWindow.resizeCorner(edge.left, edge.top, dx, dy)
                else if (edge.left || edge.right)
                    callWindow.resizeEdge(edge.left ? "left" : "right", dx)
                else
                    callWindow.resizeEdge(edge.top ? "top" : "bottom", dy)
            }
        }
    }
}
