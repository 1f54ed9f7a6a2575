import QtQuick 2.15
import "qrc:/components"
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config

// One box of the board choice: an image, a title, a subtitle and a check mark, each in its
// selected or normal variant. A press on the unselected box asks to select it.
Rectangle {
    id: box

    property bool selected: false
    property string title: ""
    property string subtitle: ""
    property url imageNormal: ""
    property url imageSelected: ""
    property url checkImage: ""

    signal selectRequested()

    width: Units.dp(Config.selectBoard.boxWidth)
    height: Units.dp(Config.selectBoard.boxHeight)
    radius: Units.dp(Config.selectBoard.radius)
    border.width: selected ? 2 : 1
    border.color: selected ? Config.selectBoard.selectedBorderColor : Config.selectBoard.borderColor
    color: "transparent"

    Image {
        objectName: "checkMark"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Units.dp(8)
        width: Units.dp(Config.selectBoard.imageSize)
        height: width
        sourceSize: Qt.size(width, height)
        visible: box.selected
        source: box.checkImage
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - Units.dp(16)
        spacing: Units.dp(6)
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(Config.selectBoard.imageSize)
            height: width
            sourceSize: Qt.size(width, height)
            source: box.selected ? box.imageSelected : box.imageNormal
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: box.title
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(Config.selectBoard.titleFontSize)
            color: Config.selectBoard.textColor
            elide: Text.ElideRight
        }
        // A board name other hubs can set: plain text.
        Text {
            objectName: "subtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: box.subtitle
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.selectBoard.subtitleFontSize)
            color: Config.selectBoard.subtitleColor
            elide: Text.ElideRight
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (!box.selected)
                box.selectRequested()
        }
    }
}
