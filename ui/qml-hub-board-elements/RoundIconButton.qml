import QtQuick 2.15
import "qrc:/components"
import "qrc:/items.js" as Items

// A round button of the board with a normal and a pressed (or checked) icon.
Item {
    id: roundButton

    property url normalIcon: ""
    property url pressedIcon: ""
    property bool checkable: false
    property bool checked: false
    // Drawn on the board's round button background (else on the group's).
    property bool framed: false
    property real iconSize: Units.dp(Items.wsButton.iconSize)
    readonly property bool pressed: area.pressed

    signal clicked()

    width: Units.dp(Items.wsButton.width)
    height: Units.dp(Items.wsButton.height)

    Rectangle {
        anchors.fill: parent
        visible: roundButton.framed && roundButton.iconSize < roundButton.width
        radius: width / 2
        color: Items.wsButton.backgroundColor
        opacity: Items.wsButton.opacity
    }

    Image {
        anchors.centerIn: parent
        width: roundButton.iconSize
        height: width
        sourceSize: Qt.size(width, height)
        source: roundButton.pressed || roundButton.checked ? roundButton.pressedIcon : roundButton.normalIcon
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: {
            if (roundButton.checkable)
                roundButton.checked = !roundButton.checked
            roundButton.clicked()
        }
    }
}
