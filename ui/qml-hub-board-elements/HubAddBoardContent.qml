import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-board-elements/BoardNames.js" as Proposals

// "New board" tab: a proposed name, checked against the workspace's boards as it is typed.
Item {
    id: content

    property var boardNames: []
    property string defaultText: ""
    property bool textErrorMessageActivated: false
    property string textErrorMessage: qsTr(Strings.TEXT_BOARD_ALREADY_EXIST)
    readonly property alias field: nameField

    signal addPressed(string name)
    signal cancelPressed()
    signal typing(string text)

    function propose() {
        nameField.text = Proposals.newBoardProposal(boardNames)
    }

    width: Units.dp(400)
    height: Units.dp(181)

    Component.onCompleted: {
        if (defaultText === "")
            propose()
        else
            nameField.text = defaultText
    }
    onVisibleChanged: {
        if (visible)
            propose()
    }

    Text {
        id: label
        x: Units.dp(30)
        y: Units.dp(20)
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
            objectName: "addButton"
            width: Units.dp(84); height: Units.dp(36)
            enabled: nameField.text.trim() !== "" && !content.textErrorMessageActivated
            textValue: qsTr(Strings.BUTTON_ADD)
            onClicked: content.addPressed(nameField.text.trim())
        }
    }
}
