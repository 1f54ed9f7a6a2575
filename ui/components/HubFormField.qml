import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/colors.js" as Colors
import "qrc:/items.js" as Items
import "qrc:/config-hub-textfield.js" as Config

// Labelled field of the feedback form: white on the dark form, tab order through nextItem and
// previousItem, an error box under the divisor.
Rectangle {
    id: field

    property string labelText: ""
    property string placeholderText: ""
    property string errorText: ""
    property int maximumLength: 0
    property real inputHeight: Units.dp(Config.formTextfield.height)
    property alias value: textInput.text
    property alias input: textInput
    property color unfocusDivisorColor: Items.TextfieldMain.lineSeparatorColor
    property color focusDivisorColor: Items.TextfieldMain.lineSeparatorColor
    property color filledDivisorColor: Items.TextfieldMain.lineSeparatorColor
    readonly property bool filled: textInput.text.trim().length > 0
    property Item nextItem: null
    property Item previousItem: null
    property int maxInput: 32767
    readonly property color divisorColor: textInput.activeFocus ? focusDivisorColor
                                          : (filled ? filledDivisorColor : unfocusDivisorColor)
    readonly property real calculatedHeight: label.height + Units.dp(Config.formTextfield.topMargin) + textInput.height
                                             + Units.dp(3) + divisor.height
                                             + (errorBox.visible ? Units.dp(Config.formErrorBox.topMargin) + errorBox.height : 0)

    signal focusLeft()

    width: Units.dp(Config.formErrorBox.width)
    height: calculatedHeight
    color: "transparent"

    Text {
        id: label
        anchors.top: parent.top
        anchors.left: parent.left
        height: Units.dp(Config.formLabel.height)
        text: field.labelText
        textFormat: Text.PlainText
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.formLabel.fontSize)
        font.weight: Font.Light
        verticalAlignment: Text.AlignVCenter
    }

    TextField {
        id: textInput
        objectName: "input"
        anchors.top: label.bottom
        anchors.topMargin: Units.dp(Config.formTextfield.topMargin)
        anchors.left: parent.left
        anchors.right: parent.right
        height: field.inputHeight
        leftPadding: 0
        rightPadding: 0
        placeholderText: field.placeholderText
        placeholderTextColor: Colors.grey_light_1
        color: text.length > 0 ? Items.TextfieldMain.titleColor : Colors.grey_light_1
        font.family: Config.formTextfield.fontFamily
        font.pixelSize: Units.dp(Config.formTextfield.fontSize)
        font.letterSpacing: Units.dp(Config.formTextfield.letterSpacing)
        font.bold: text.length > 0
        maximumLength: field.maximumLength > 0 ? field.maximumLength : field.maxInput
        selectByMouse: true
        mouseSelectionMode: TextInput.SelectCharacters
        background: Item {}
        KeyNavigation.tab: field.nextItem
        KeyNavigation.backtab: field.previousItem

        onActiveFocusChanged: {
            field.errorText = ""
            if (activeFocus) {
                selectAll()
            } else {
                deselect()
                editMenu.longPress = false
                field.focusLeft()
            }
        }
        onTextChanged: editMenu.longPress = false
        onPressAndHold: {
            forceActiveFocus()
            editMenu.longPress = true
        }
    }

    TextEditMenu {
        id: editMenu
        input: textInput
    }

    // One device pixel, whatever the scale.
    Rectangle {
        id: divisor
        anchors.top: textInput.bottom
        anchors.topMargin: Units.dp(3)
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: field.divisorColor
    }

    Rectangle {
        id: errorBox
        objectName: "errorBox"
        anchors.top: divisor.bottom
        anchors.topMargin: Units.dp(Config.formErrorBox.topMargin)
        anchors.left: parent.left
        // A long message widens the box rather than running out of it.
        width: Math.max(parent.width, errorLabel.implicitWidth + 2 * Units.dp(Config.formErrorBox.textRightMargin))
        height: Units.dp(Config.formErrorBox.height)
        visible: field.errorText !== ""
        color: Config.formErrorBox.color

        Text {
            id: errorLabel
            anchors.fill: parent
            anchors.rightMargin: Units.dp(Config.formErrorBox.textRightMargin)
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: field.errorText
            textFormat: Text.PlainText
            color: Config.formErrorBox.textColor
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(Config.formErrorBox.fontSize)
            font.letterSpacing: Units.dp(Config.formErrorBox.letterSpacing)
        }
    }
}
