import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config

// A labelled, bordered field of the e-mail form. The placeholder hides while the field has the
// focus, an empty unfocused field is dimmed, and taking the focus selects all of the text.
Column {
    id: field

    property string labelText: ""
    property string optionalText: ""
    property string placeholderText: ""
    property int maximumLength: 32767
    property bool multiline: false
    property real fieldHeight: Units.dp(Config.pdfForm.fieldHeight)
    property alias text: area.text
    readonly property alias input: area
    property Item nextItem: null
    property Item previousItem: null

    spacing: Units.dp(6)

    Text {
        text: field.labelText + (field.optionalText !== "" ? " " : "")
        textFormat: Text.PlainText
        font.family: "Montserrat"
        font.bold: true
        font.pixelSize: Units.dp(Config.pdfForm.labelFontSize)
        color: Config.pdfForm.textColor
        Text {
            anchors.left: parent.right
            text: field.optionalText
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.pdfForm.labelFontSize)
            color: Config.pdfForm.textColor
        }
    }
    Rectangle {
        width: field.width
        height: field.fieldHeight
        color: "transparent"
        border.width: 1
        border.color: area.activeFocus ? Config.pdfForm.fieldFocusColor : Config.pdfForm.fieldBorderColor
        radius: Units.dp(4)

        TextArea {
            id: area
            objectName: "input"
            anchors.fill: parent
            anchors.margins: Units.dp(6)
            padding: 0
            background: Item {}
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.pdfForm.fieldFontSize)
            color: Config.pdfForm.textColor
            opacity: text.length === 0 && !activeFocus ? Config.pdfForm.emptyOpacity : 1
            placeholderText: activeFocus ? "" : field.placeholderText
            textFormat: TextEdit.PlainText
            wrapMode: field.multiline ? TextEdit.WrapAnywhere : TextEdit.NoWrap
            verticalAlignment: field.multiline ? TextEdit.AlignTop : TextEdit.AlignVCenter
            selectByMouse: true
            KeyNavigation.priority: KeyNavigation.BeforeItem
            KeyNavigation.tab: field.nextItem
            KeyNavigation.backtab: field.previousItem
            Keys.onReturnPressed: {
                if (field.multiline)
                    event.accepted = false
            }
            Keys.onEnterPressed: {
                if (field.multiline)
                    event.accepted = false
            }
            onActiveFocusChanged: {
                if (activeFocus)
                    selectAll()
            }
            // At most the limit: what is typed or pasted beyond it is cut.
            onTextChanged: {
                if (length > field.maximumLength) {
                    var position = Math.min(cursorPosition, field.maximumLength)
                    remove(field.maximumLength, length)
                    cursorPosition = position
                }
            }
        }
    }
}
