import QtQuick 2.15
import "qrc:/qml-hub-board"

// The part of the canvas screen around the navigation panel: the board (the test puts the canvas
// into it), the panel's frame at a fifth of the board's width with the native panel in its field,
// the frame following the board's visible area and a touch in the frame moving that area.
Item {
    id: root

    property var canvas: null
    property var panel: null
    readonly property real ratio: canvas && canvas.width > 0 ? frame.width / canvas.width : 1
    readonly property alias frame: frame
    property var reports: []

    function updateVisibleArea() {
        if (!canvas || !panel)
            return
        panel.visibleAreaSize = Qt.size(canvas.visibleAreaSize.width * ratio, canvas.visibleAreaSize.height * ratio)
        panel.visibleAreaPos = Qt.point(canvas.visibleAreaPos.x * ratio, canvas.visibleAreaPos.y * ratio)
    }

    function attach() {
        panel.parent = frame.navigationContainer
        panel.width = frame.navigationContainer.width
        panel.height = frame.navigationContainer.height
        updateVisibleArea()
    }

    width: 1200
    height: 800

    Item {
        id: board
        objectName: "board"
        anchors.fill: parent
    }

    Connections {
        target: root.canvas
        function onVisibleAreaChanged() { root.updateVisibleArea() }
    }

    NavigationPanel {
        id: frame
        objectName: "frame"
        x: 700
        y: 500
        width: 400
        height: 200
        navigationObj: root.panel
        scaleForCenter: root.ratio
        onVisibleAreaChanged: {
            root.reports = root.reports.concat([{ x: visibleX, y: visibleY, rebound: reboundFlickable }])
            root.canvas.visibleAreaPos = Qt.point(visibleX, visibleY)
        }
    }
}
