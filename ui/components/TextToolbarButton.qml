import QtQuick 2.15
import QtGraphicalEffects 1.15
import "qrc:/components/colors.js" as Colors

// A button of the text editor's bar: a dark icon, blue while checked or pressed, with an optional
// line under it in a colour of the item (the text's or the note's).
Item {
    id: toolbarButton

    property url icon: ""
    property url lineIcon: ""
    property color lineColor: "transparent"
    property bool checked: false

    signal clicked()

    width: Units.dp(28)
    height: Units.dp(32)

    Image {
        id: picture
        anchors.centerIn: parent
        width: Units.dp(24)
        height: width
        sourceSize: Qt.size(width, height)
        source: toolbarButton.icon
        visible: false
    }

    ColorOverlay {
        anchors.fill: picture
        source: picture
        color: toolbarButton.checked || area.pressed ? Colors.appBlue : "#2c2c38"
    }

    Image {
        id: line
        anchors.centerIn: parent
        width: Units.dp(24)
        height: width
        sourceSize: Qt.size(width, height)
        source: toolbarButton.lineIcon
        visible: false
    }

    ColorOverlay {
        anchors.fill: line
        source: line
        visible: toolbarButton.lineIcon != ""
        color: toolbarButton.lineColor
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: toolbarButton.clicked()
    }
}
