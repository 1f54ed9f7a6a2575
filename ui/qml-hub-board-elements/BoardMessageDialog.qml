import QtQuick 2.15
import QtGraphicalEffects 1.15
import "qrc:/components"
import "qrc:/config.js" as Config

// A message box of the board over everything beneath it, which it keeps from every press while
// shown. The title, when there is one, heads the message; both are plain text. Its buttons go
// into `buttons`, right-aligned at the bottom.
Item {
    id: dialog

    property string title: ""
    property string message: ""
    property real boxWidth: Units.dp(750)
    property real boxHeight: Units.dp(350)
    default property alias buttons: buttonRow.data
    readonly property alias box: box

    function show() { visible = true }
    function hide() { visible = false }

    anchors.fill: parent
    visible: false
    z: 1000

    MouseArea {
        anchors.fill: parent
        onPressed: mouse.accepted = true
        onWheel: wheel.accepted = true
    }

    DropShadow {
        anchors.fill: box
        source: box
        radius: Config.menuShadowRadius
        samples: Config.menuShadowSamples
        color: Config.menuShadowColor
        verticalOffset: Config.menuShadowVerticalOffset
    }

    Rectangle {
        id: box
        objectName: "box"
        width: dialog.boxWidth
        height: dialog.boxHeight
        x: (dialog.width - width) / 2
        y: dialog.height / 3 - height / 2
        color: "white"
        radius: Units.dp(Config.SaveCurrentCanvasDialogFeatures.radius)
        border.width: Config.SaveCurrentCanvasDialogFeatures.borderWidth
        border.color: Config.SaveCurrentCanvasDialogFeatures.borderColor

        Text {
            id: titleText
            objectName: "title"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: Units.dp(40)
            anchors.rightMargin: Units.dp(40)
            anchors.topMargin: Units.dp(40)
            visible: dialog.title !== ""
            height: visible ? implicitHeight : 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: dialog.title
            textFormat: Text.PlainText
            color: "#2c2c38"
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(Config.SaveCurrentCanvasTitleFeatures.fontSize + 8)
            font.letterSpacing: Units.dp(Config.SaveCurrentCanvasTitleFeatures.letterSpacing)
        }

        Text {
            objectName: "message"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: titleText.visible ? titleText.bottom : parent.top
            anchors.bottom: buttonRow.top
            anchors.leftMargin: Units.dp(40)
            anchors.rightMargin: Units.dp(40)
            anchors.topMargin: titleText.visible ? Units.dp(16) : Units.dp(40)
            anchors.bottomMargin: Units.dp(40)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: dialog.message
            textFormat: Text.PlainText
            color: "#2c2c38"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.SaveCurrentCanvasTitleFeatures.fontSize + 4)
            font.letterSpacing: Units.dp(Config.SaveCurrentCanvasTitleFeatures.letterSpacing)
            lineHeight: 1.4
        }

        Row {
            id: buttonRow
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.rightMargin)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.bottomMargin)
            spacing: Units.dp(16)
        }
    }
}
