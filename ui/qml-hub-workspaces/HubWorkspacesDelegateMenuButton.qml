import QtQuick 2.15
import "qrc:/components"
import "qrc:/qml-hub-workspaces/config-hub-workspaces-screen.js" as Config

// One text entry of a card's context menu.
Item {
    id: button

    property string text: ""
    property color textColor: Config.screen.textColor

    signal clicked()

    width: parent ? parent.width : Units.dp(Config.menu.width)
    height: Units.dp(Config.menu.height) / 3

    Text {
        x: Units.dp(16)
        anchors.verticalCenter: parent.verticalCenter
        text: button.text
        textFormat: Text.PlainText
        color: button.textColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.menu.fontSize)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
