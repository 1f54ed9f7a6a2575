import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/config-hub-textfield.js" as Config

// Labelled text field of the call, join and invite screens, with its divisor line, its error
// box and the edit menu. Disabled, it shows its text as a read-only label.
Rectangle {
    id: field

    property bool boldLabel: false
    property bool filledDivisor: false
    property string labelText: ""
    property string placeholderText: ""
    property alias value: textInput.text
    property alias echoMode: textInput.echoMode
    property alias maximumLength: textInput.maximumLength
    property string errorText: ""
    property int errorTextAlignment: Text.AlignRight
    property real errorFontSize: Config.formErrorBox.fontSize
    property alias validator: textInput.validator
    property color textfieldColor: Config.formTextfield.color
    property color placeHolderColor: Config.formTextfield.placeholderColor
    property color labelColor: Config.formLabel.color
    property alias input: textInput
    property color unfocusDivisorColor: Config.formTextfield.unfocusDivisorColor
    property color focusDivisorColor: Config.formTextfield.focusDivisorColor
    property color filledDivisorColor: Config.formTextfield.filledDivisorColor
    readonly property bool filled: textInput.text.trim().length > 0
    readonly property int length: textInput.length
    property Item nextItem: null
    property Item previousItem: null
    readonly property real calculatedHeight: label.height + Units.dp(Config.formTextfield.topMargin) + textInput.height
                                             + Units.dp(Config.formTextfield.divisorTopMargin) + divisor.height
                                             + (errorBox.visible ? Units.dp(Config.formErrorBox.topMargin) + errorBox.height : 0)
    readonly property color divisorColor: textInput.activeFocus ? focusDivisorColor
                                          : filledDivisor ? (filled ? filledDivisorColor : unfocusDivisorColor)
                                          : (filled && enabled ? focusDivisorColor : unfocusDivisorColor)

    signal focusLeft()
    signal textChanged()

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
        color: field.labelColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.formLabel.fontSize)
        font.weight: field.boldLabel ? Font.Bold : Font.Light
        verticalAlignment: Text.AlignVCenter
    }

    TextField {
        id: textInput
        objectName: "input"
        anchors.top: label.bottom
        anchors.topMargin: Units.dp(Config.formTextfield.topMargin)
        anchors.left: parent.left
        anchors.right: parent.right
        height: Units.dp(Config.formTextfield.height)
        visible: field.enabled
        leftPadding: 0
        rightPadding: 0
        topPadding: Units.dp(Config.formTextfield.topPadding)
        bottomPadding: Units.dp(Config.formTextfield.bottomPadding)
        placeholderText: field.placeholderText
        placeholderTextColor: field.placeHolderColor
        color: text.length > 0 ? field.textfieldColor : field.placeHolderColor
        font.family: Config.formTextfield.fontFamily
        font.pixelSize: Units.dp(Config.formTextfield.fontSize)
        font.letterSpacing: Units.dp(Config.formTextfield.letterSpacing)
        font.bold: text.length > 0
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
        onTextChanged: {
            editMenu.longPress = false
            field.textChanged()
        }
        onPressAndHold: {
            forceActiveFocus()
            editMenu.longPress = true
        }
    }

    Text {
        id: readOnlyLabel
        objectName: "readOnlyLabel"
        anchors.fill: textInput
        anchors.leftMargin: Units.dp(10)
        visible: !field.enabled
        text: textInput.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: field.textfieldColor
        font: textInput.font
    }

    TextEditMenu {
        id: editMenu
        input: textInput
    }

    Rectangle {
        id: divisor
        anchors.top: textInput.bottom
        anchors.topMargin: Units.dp(Config.formTextfield.divisorTopMargin)
        anchors.left: parent.left
        anchors.right: parent.right
        height: Units.dp(Config.formTextfield.divisorHeight)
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
            anchors.leftMargin: Units.dp(Config.formErrorBox.textRightMargin)
            anchors.rightMargin: Units.dp(Config.formErrorBox.textRightMargin)
            horizontalAlignment: field.errorTextAlignment
            verticalAlignment: Text.AlignVCenter
            text: field.errorText
            textFormat: Text.PlainText
            color: Config.formErrorBox.textColor
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(field.errorFontSize)
            font.letterSpacing: Units.dp(Config.formErrorBox.letterSpacing)
        }
    }
}
