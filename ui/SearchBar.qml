import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets

// Search field of the workspace list: an icon and a borderless field with the edit menu.
Rectangle {
    id: bar

    property string placeholderText: ""
    property alias contentText: input.text
    property color placeholderColor: "#a0a0a8"
    property color textfieldColor: "#2c2c38"
    property real innerMargin: Units.dp(12)
    property real innerHeight: Units.dp(24)
    property real searchTextFieldPixelSize: Units.dp(16)
    property real searchTextFieldLetterSpacing: 0
    readonly property alias input: input

    signal textChanged()
    signal focusStart()
    signal focusLeft()

    color: "transparent"
    border.width: 1
    border.color: "#e6e6e6"
    radius: height / 2

    Image {
        id: icon
        x: Units.dp(12)
        anchors.verticalCenter: parent.verticalCenter
        width: Units.dp(24)
        height: width
        source: Assets.ICON_SEARCH.asset
        sourceSize: Qt.size(width, height)
    }

    TextField {
        id: input
        objectName: "searchInput"
        anchors.left: icon.right
        anchors.leftMargin: bar.innerMargin
        anchors.right: parent.right
        anchors.rightMargin: bar.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        height: bar.innerHeight
        padding: 0
        background: Item {}
        placeholderText: bar.placeholderText
        placeholderTextColor: bar.placeholderColor
        color: text.length > 0 ? bar.textfieldColor : bar.placeholderColor
        font.family: "Montserrat"
        font.bold: text.length > 0
        font.pixelSize: bar.searchTextFieldPixelSize
        font.letterSpacing: bar.searchTextFieldLetterSpacing
        selectByMouse: true
        onTextChanged: {
            editMenu.longPress = false
            bar.textChanged()
        }
        onActiveFocusChanged: {
            if (activeFocus) {
                selectAll()
                bar.focusStart()
            } else {
                deselect()
                editMenu.longPress = false
                bar.focusLeft()
            }
        }
        onPressAndHold: {
            forceActiveFocus()
            editMenu.longPress = true
        }
    }

    TextEditMenu {
        id: editMenu
        input: input
    }
}
