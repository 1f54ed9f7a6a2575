import QtQuick 2.15
import "qrc:/components"
import "qrc:/qml-hub-manage/config-hub-manage.js" as ManageConfig

// A text field of the settings pages: bold label, dark text, grey placeholder and divisor.
Item {
    id: field

    property alias labelText: textfield.labelText
    property alias placeholderText: textfield.placeholderText
    property alias inputText: textfield.value
    property alias textfield: textfield
    property alias echoMode: textfield.echoMode
    property alias maximumLength: textfield.maximumLength
    property real fieldWidth: Units.dp(464)
    readonly property real calculatedHeight: textfield.height

    signal textChanged()

    width: fieldWidth
    height: textfield.height

    HubTextfield {
        id: textfield
        width: parent.width
        boldLabel: true
        labelColor: ManageConfig.field.labelColor
        textfieldColor: ManageConfig.field.textColor
        placeHolderColor: ManageConfig.field.placeholderColor
        unfocusDivisorColor: ManageConfig.field.divisorColor
        focusDivisorColor: ManageConfig.field.divisorColor
        filledDivisorColor: ManageConfig.field.divisorColor
        onTextChanged: field.textChanged()
    }
}
