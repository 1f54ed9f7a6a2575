import QtQuick 2.15
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/config-hub-filedialog.js" as Config

// The file chooser's question or message: a light layer over its parent that takes every press,
// a white box with the message and the enabled buttons side by side. A button hides the box
// before it tells.
Item {
    id: message

    property string messageText: ""
    property bool okButtonEnabled: true
    property bool cancelButtonEnabled: false
    property string okButtonText: qsTr(Strings.BUTTON_OK)
    property string cancelButtonText: qsTr(Strings.BUTTON_CANCEL)
    property real contentWidth: parent ? parent.width / 2 : 0
    property real contentHeight: parent ? parent.height / 2 : 0

    signal okButtonClicked()
    signal cancelButtonClicked()

    anchors.fill: parent
    visible: false
    z: 100

    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Config.fileDialogMessage.overlayColor
        opacity: Config.fileDialogMessage.overlayOpacity
    }

    Rectangle {
        objectName: "messageBox"
        anchors.centerIn: parent
        width: message.contentWidth
        height: message.contentHeight
        radius: Units.dp(Config.fileDialogMessage.radius)
        color: Config.fileDialogMessage.backgroundColor

        Text {
            objectName: "messageText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: buttons.top
            anchors.margins: Units.dp(Config.fileDialogMessage.margin)
            text: message.messageText
            textFormat: Text.PlainText
            color: Config.fileDialogMessage.textColor
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(Config.fileDialogMessage.fontSize)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(Config.fileDialogMessage.margin)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Units.dp(Config.fileDialogMessage.spacing)

            HubButton {
                objectName: "messageOkButton"
                visible: message.okButtonEnabled
                width: Units.dp(Config.fileDialogMessage.buttonWidth)
                height: Units.dp(Config.fileDialogMessage.buttonHeight)
                textValue: message.okButtonText
                onClicked: {
                    message.visible = false
                    message.okButtonClicked()
                }
            }
            HubButton {
                objectName: "messageCancelButton"
                visible: message.cancelButtonEnabled
                width: Units.dp(Config.fileDialogMessage.buttonWidth)
                height: Units.dp(Config.fileDialogMessage.buttonHeight)
                textValue: message.cancelButtonText
                backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                borderColor: Items.ButtonSecondary.enabledState.borderColor
                textColor: Items.ButtonSecondary.enabledState.textColor
                pressedBackgroundColor: Items.ButtonSecondary.pressedState.backgroundColor
                pressedBorderColor: Items.ButtonSecondary.pressedState.borderColor
                pressedTextColor: Items.ButtonSecondary.pressedState.textColor
                onClicked: {
                    message.visible = false
                    message.cancelButtonClicked()
                }
            }
        }
    }
}
