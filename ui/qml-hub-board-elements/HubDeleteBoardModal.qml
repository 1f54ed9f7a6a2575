import QtQuick 2.15
import "qrc:/components"
import "qrc:/items.js" as Items
import "qrc:/strings.js" as Strings

// Asks before a board is deleted; without its Delete button it is a one-button message box.
// The board's name comes from the workspace and is shown as plain text.
Item {
    id: modal

    property string boardName: ""
    property string boardId: ""
    property bool showDeleteButton: true
    property string titleText: qsTr(Strings.TEXT_DELETE_BOARD)
    property string messageText: qsTr(Strings.TEXT_WANT_DELETE).arg(boardName)
    property string cancelButtonText: qsTr(Strings.BUTTON_CANCEL)

    signal deletePressed(string boardId)
    signal cancelPressed()

    anchors.fill: parent
    z: 900

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(102 / 255, 102 / 255, 112 / 255, 0.6)
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    }

    Rectangle {
        objectName: "deletePanel"
        anchors.centerIn: parent
        width: Units.dp(400)
        height: Units.dp(223)
        radius: Units.dp(5)
        color: "white"

        Text {
            objectName: "titleText"
            x: Units.dp(30)
            y: Units.dp(30)
            text: modal.titleText
            textFormat: Text.PlainText
            color: "#2c2c38"
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(20)
        }

        Text {
            objectName: "messageText"
            x: Units.dp(30)
            y: Units.dp(72)
            width: Units.dp(340)
            text: modal.messageText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#2c2c38"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(18)
        }

        Row {
            x: Units.dp(30)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(24)
            spacing: Units.dp(12)
            HubButton {
                objectName: "deleteButton"
                visible: modal.showDeleteButton
                width: Units.dp(100); height: Units.dp(36)
                textValue: qsTr(Strings.BUTTON_DELETE)
                backgroundColor: Items.ButtonError.enabledState.backgroundColor
                borderColor: Items.ButtonError.enabledState.borderColor
                textColor: Items.ButtonError.enabledState.textColor
                onClicked: modal.deletePressed(modal.boardId)
            }
            HubButton {
                objectName: "cancelButton"
                width: Units.dp(100); height: Units.dp(36)
                textValue: modal.cancelButtonText
                backgroundColor: "white"; borderColor: "#a0a0a8"; textColor: "#2c2c38"
                onClicked: modal.cancelPressed()
            }
        }
    }
}
