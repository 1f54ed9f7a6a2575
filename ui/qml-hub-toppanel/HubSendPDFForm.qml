import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config
import "qrc:/components/EmailAddress.js" as Email

// The form that sends the PDF of a board or of all boards by e-mail. Send checks the address
// as a whole (one address, trimmed) and hands on the address as checked; a press outside the
// form cancels it.
Item {
    id: form

    property string boardName: ""
    property int boardCount: 0
    readonly property string emailAddress: emailField.text.trim()
    readonly property alias senderName: nameField.text
    readonly property alias message: messageField.text
    readonly property alias allBoardsSelected: boards.allBoardsSelected
    readonly property bool canSend: emailField.text.trim().length > 0 && nameField.text.length > 0
    readonly property bool invalidAddressShown: alert.visible

    signal sendClicked(string emailAddress, string senderName, string message, bool allBoards)
    signal cancelClicked()

    function send() {
        if (!canSend)
            return
        var address = Email.checked(emailField.text)
        if (address === "") {
            alert.visible = true
            return
        }
        sendClicked(address, nameField.text, messageField.text, boards.allBoardsSelected)
    }

    anchors.fill: parent
    z: 900

    Rectangle {
        anchors.fill: parent
        color: Config.pdfForm.overlayColor
        opacity: Config.pdfForm.overlayOpacity
    }
    MouseArea {
        anchors.fill: parent
        onClicked: form.cancelClicked()
        onWheel: wheel.accepted = true
    }

    Rectangle {
        objectName: "emailForm"
        anchors.centerIn: parent
        width: Units.dp(Config.pdfForm.emailWidth)
        height: Units.dp(Config.pdfForm.emailHeight)
        radius: Units.dp(Config.pdfForm.radius)
        color: Config.pdfForm.backgroundColor

        // Presses on the form stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            anchors.fill: parent
            anchors.margins: Units.dp(Config.pdfForm.padding)
            spacing: Units.dp(Config.pdfForm.spacing)

            Text {
                text: qsTr(Strings.TEXT_SEND_PDF_EMAIL)
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.pdfForm.titleFontSize)
                color: Config.pdfForm.textColor
            }
            HubSendPDFSelectBoard {
                id: boards
                boardName: form.boardName
                boardCount: form.boardCount
            }
            HubSendPDFTextfield {
                id: emailField
                objectName: "emailField"
                width: parent.width
                labelText: qsTr(Strings.TEXTFIELD_EMAIL_TO)
                placeholderText: qsTr(Strings.PLACEHOLDER_EMAIL_TO)
                nextItem: nameField.input
                previousItem: messageField.input
            }
            HubSendPDFTextfield {
                id: nameField
                objectName: "senderField"
                width: parent.width
                labelText: qsTr(Strings.TEXTFIELD_NAME)
                maximumLength: Config.pdfForm.nameLength
                nextItem: messageField.input
                previousItem: emailField.input
            }
            HubSendPDFTextfield {
                id: messageField
                objectName: "messageField"
                width: Units.dp(Config.pdfForm.messageWidth)
                fieldHeight: Units.dp(Config.pdfForm.messageHeight)
                multiline: true
                labelText: qsTr(Strings.TEXTFIELD_MESSAGE)
                optionalText: qsTr(Strings.TEXTFIELD_OPTIONAL)
                maximumLength: Config.pdfForm.messageLength
                nextItem: emailField.input
                previousItem: nameField.input
            }
        }
        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Units.dp(Config.pdfForm.padding)
            spacing: Units.dp(Config.pdfForm.spacing)
            HubButton {
                objectName: "cancelButton"
                width: Units.dp(Config.pdfForm.cancelWidth)
                height: Units.dp(Config.pdfForm.buttonHeight)
                textValue: qsTr(Strings.BUTTON_CANCEL)
                backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                borderColor: Items.ButtonSecondary.enabledState.borderColor
                textColor: Items.ButtonSecondary.enabledState.textColor
                onClicked: form.cancelClicked()
            }
            HubButton {
                objectName: "sendButton"
                width: Units.dp(Config.pdfForm.sendWidth)
                height: Units.dp(Config.pdfForm.buttonHeight)
                textValue: qsTr(Strings.BUTTON_SEND)
                enabled: form.canSend
                onClicked: form.send()
            }
        }

        UniversalFileDialogMessage {
            id: alert
            objectName: "invalidAddress"
            messageText: qsTr(Strings.TEXT_INVALID_EMAIL)
            contentWidth: Units.dp(Config.pdfForm.alertWidth)
            contentHeight: Units.dp(Config.pdfForm.alertHeight)
        }
    }
}
