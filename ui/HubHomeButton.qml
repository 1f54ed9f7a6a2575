import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"

// A large launch button of the home screen: a 200 x 200 picture (pressed and normal) with its
// label 10 below it.
Button {
    id: button

    property url normalSource: ""
    property url pressedSource: ""
    property string label: ""

    width: Units.dp(200)
    height: Units.dp(200) + Units.dp(10) + caption.height
    padding: 0
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.5
    background: Item {}

    contentItem: Item {
        Image {
            id: picture
            width: Units.dp(200)
            height: Units.dp(200)
            sourceSize: Qt.size(width, height)
            source: button.down ? button.pressedSource : button.normalSource
        }
        Text {
            id: caption
            anchors.top: picture.bottom
            anchors.topMargin: Units.dp(10)
            anchors.horizontalCenter: picture.horizontalCenter
            text: button.label
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(18)
            font.letterSpacing: Units.dp(0.5)
        }
    }
}
