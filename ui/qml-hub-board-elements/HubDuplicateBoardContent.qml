import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-board-elements/BoardNames.js" as Proposals

// "Duplicate board" tab: the source board and the copy's name, proposed from the source.
Item {
    id: content

    property var boardNames: []
    property int currentBoard: 0
    property alias copiedName: nameField.text
    readonly property string selectedBoardName: combo.currentValue !== undefined ? String(combo.currentValue) : ""
    property bool textErrorMessageActivated: false
    property string textErrorMessage: qsTr(Strings.TEXT_BOARD_ALREADY_EXIST)
    readonly property alias field: nameField
    readonly property alias combo: combo

    signal duplicatePressed(string sourceName, string newBoardName)
    signal cancelPressed()
    signal typing(string text)

    width: Units.dp(400)
    height: Units.dp(266)

    Text {
        id: selectLabel
        x: Units.dp(30)
        y: Units.dp(20)
        text: qsTr(Strings.LABEL_SELECT_BOARD)
        textFormat: Text.PlainText
        color: "#2c2c38"
        font.family: "Montserrat"
        font.bold: true
        font.pixelSize: Units.dp(14)
    }

    HubBoardComboBox {
        id: combo
        objectName: "boardCombo"
        x: Units.dp(30)
        anchors.top: selectLabel.bottom
        anchors.topMargin: Units.dp(8)
        values: content.boardNames
        initialIndex: content.currentBoard
        onCurrentValueChanged: {
            if (currentValue !== undefined && currentValue !== "")
                nameField.text = Proposals.copyProposal(String(currentValue), content.boardNames)
        }
    }

    Text {
        id: nameLabel
        x: Units.dp(30)
        anchors.top: combo.bottom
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
        anchors.top: nameLabel.bottom
        anchors.topMargin: Units.dp(8)
        textErrorMessageActivated: content.textErrorMessageActivated
        textErrorMessage: content.textErrorMessage
        input.onTextChanged: {
            content.textErrorMessageActivated = Proposals.nameExists(content.boardNames, nameField.text)
            content.typing(nameField.text)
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
            onClicked: content.cancelPressed()
        }
        HubButton {
            objectName: "duplicateButton"
            width: Units.dp(111); height: Units.dp(36)
            enabled: nameField.text.trim() !== "" && !content.textErrorMessageActivated
            textValue: qsTr(Strings.BUTTON_DUPLICATE)
            onClicked: content.duplicatePressed(content.selectedBoardName, nameField.text.trim())
        }
    }
}
