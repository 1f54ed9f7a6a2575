import QtQuick 2.15
import "qrc:/components"
import "qrc:/colors.js" as Colors

// The frame of the board's navigation panel. The canvas screen puts the native panel
// (navigationObj) into navigationContainer at the field's size; a press or a drag in the field
// asks for the visible part of the board to be centred on the pointer (visibleAreaChanged, in
// panel coordinates over scaleForCenter), and the release once more with reboundFlickable true.
// canvasZoomValue is the zoom of the screen's bottom toolbar.
ResizableComponent {
    id: frame

    property var navigationObj: null
    property var boundsItem: null
    property real scaleForCenter: 1.0
    property real canvasZoomValue: 1.0
    property real buttonSize: 20
    property real buttonMargin: 5
    property alias navigationContainer: field

    signal closeNavigationPanel()
    signal visibleAreaChanged(real visibleX, real visibleY, bool reboundFlickable)

    function _report(mouse, rebound) {
        var size = navigationObj ? navigationObj.visibleAreaSize : Qt.size(0, 0)
        var x = mouse.x - size.width / 2 * canvasZoomValue
        var y = mouse.y - size.height / 2 * canvasZoomValue
        visibleAreaChanged(x / scaleForCenter, y / scaleForCenter, rebound)
    }

    rulersSize: 50
    clip: true

    // Touches on the frame stay with it and never reach the board beneath.
    MultiPointTouchArea {
        objectName: "touchShield"
        anchors.fill: parent
    }

    Rectangle {
        id: field
        objectName: "navigationField"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Colors.textThirdColor

        MouseArea {
            objectName: "navigationMouseArea"
            anchors.fill: parent
            // Above the native panel that the screen puts into the field.
            z: 1
            onPressed: frame._report(mouse, false)
            onPositionChanged: frame._report(mouse, false)
            onReleased: frame._report(mouse, true)
        }
    }

    Rectangle {
        objectName: "closeButton"
        z: 2
        width: frame.buttonSize
        height: frame.buttonSize
        radius: width / 2
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: frame.buttonMargin
        color: Colors.textThirdColor

        Text {
            anchors.centerIn: parent
            text: "\u00d7"
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: frame.buttonSize * 0.8
        }
        MouseArea {
            anchors.fill: parent
            onClicked: frame.closeNavigationPanel()
        }
    }
}
