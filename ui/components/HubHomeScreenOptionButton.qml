import QtQuick 2.15
import QtQuick.Controls 2.15

// Option button: the label right-aligned at the left, the icon at the right.
Button {
    id: option

    property string textLabel: ""
    property url sourceFile: ""

    width: Units.dp(180)
    height: Units.dp(24)
    padding: 0
    focusPolicy: Qt.NoFocus
    background: Item {}

    contentItem: Item {
        Text {
            width: Units.dp(144)
            height: Units.dp(24)
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: option.textLabel
            textFormat: Text.PlainText
            color: "#ffffff"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(18)
            font.letterSpacing: Units.dp(0.5)
            font.weight: Font.Light
            elide: Text.ElideLeft
        }
        Image {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(24)
            height: Units.dp(24)
            sourceSize: Qt.size(width, height)
            source: option.sourceFile
        }
    }
}
