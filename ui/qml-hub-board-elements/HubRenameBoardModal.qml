import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Renames a board. With the workspace given, a name that another board has already shows the
// error while typing; a name the service refuses shows a message and the dialog stays.
Item {
    id: modal

    property var boardModel: null
    property var workspaceModel: null
    property bool textErrorMessageActivated: false
    property string textErrorMessage: qsTr(Strings.TEXT_BOARD_ALREADY_EXIST)
    property var nameRefusedMessage: null
    readonly property string boardName: boardModel && boardModel.name !== undefined ? String(boardModel.name) : ""
    readonly property alias field: nameField

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null

    signal savePressed(string name)
    signal cancelPressed()
    signal typing(string text)
    signal closed()

    function close() {
        closed()
        destroy()
    }

    function _check(text) {
        var wanted = text.trim().toLowerCase()
        if (wanted === boardName.trim().toLowerCase())
            textErrorMessageActivated = false
        else if (workspaceModel)
            textErrorMessageActivated = workspaceModel.existsBoardByName(text.trim())
    }

    anchors.fill: parent
    z: 900

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(102 / 255, 102 / 255, 112 / 255, 0.6)
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    }

    Rectangle {
        objectName: "renamePanel"
        anchors.centerIn: parent
        width: Units.dp(400)
        height: Units.dp(235)
        radius: Units.dp(5)
        color: "white"

        Text {
            id: title
            x: Units.dp(30)
            y: Units.dp(24)
            text: qsTr(Strings.LABEL_RENAME_BOARD)
            textFormat: Text.PlainText
            color: "#2c2c38"
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(20)
        }

        Text {
            id: label
            x: Units.dp(30)
            anchors.top: title.bottom
            anchors.topMargin: Units.dp(16)
            text: qsTr(Strings.LABEL_BOARD_NAME)
            textFormat: Text.PlainText
            color: "#2c2c38"
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(14)
        }

        HubBoardTextField {
            id: nameField
            x: Units.dp(30)
            anchors.top: label.bottom
            anchors.topMargin: Units.dp(8)
            defaultText: modal.boardName
            textErrorMessageActivated: modal.textErrorMessageActivated
            textErrorMessage: modal.textErrorMessage
            input.onTextChanged: {
                modal._check(nameField.text)
                modal.typing(nameField.text)
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(30)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(20)
            spacing: Units.dp(12)
            HubButton {
                objectName: "cancelButton"
                width: Units.dp(100); height: Units.dp(36)
                textValue: qsTr(Strings.BUTTON_CANCEL)
                backgroundColor: "white"; borderColor: "#a0a0a8"; textColor: "#2c2c38"
                onClicked: {
                    modal.cancelPressed()
                    modal.close()
                }
            }
            HubButton {
                id: saveButton
                objectName: "saveButton"
                width: Units.dp(100); height: Units.dp(36)
                enabled: nameField.text.trim() !== "" && nameField.text.trim() !== modal.boardName && !modal.textErrorMessageActivated
                opacity: enabled ? 1 : 0.7
                textValue: qsTr(Strings.BUTTON_SAVE)
                onClicked: modal.savePressed(nameField.text.trim())
            }
        }
    }

    Component {
        id: messageFactory
        HubDeleteBoardModal {
            showDeleteButton: false
            titleText: qsTr(Strings.TEXT_RENAME_BOARD)
            messageText: qsTr(Strings.TEXT_RENAME_BOARD_EXPLANATION)
            cancelButtonText: qsTr(Strings.BUTTON_OK)
            onCancelPressed: {
                modal.nameRefusedMessage = null
                destroy()
            }
        }
    }

    Connections {
        target: modal.connectionManager
        ignoreUnknownSignals: true
        function onBoardUpdated() { modal.close() }
        function onBoardNameExists() {
            if (!modal.nameRefusedMessage)
                modal.nameRefusedMessage = messageFactory.createObject(modal, { z: 10 })
        }
    }
}
