import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Adds a new board or a copy of one. The host sends the request; the dialog closes when the
// board is created and stays open, with a message over it, when the service refuses the name.
Item {
    id: modal

    property var availableBoards: []
    property int currentBoard: 0
    property int tabBarIndex: 0
    property var nameRefusedMessage: null

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null

    signal addBoard(string name)
    signal duplicateBoard(string sourceName, string newBoardName)
    signal closed()

    function close() {
        closed()
        destroy()
    }

    anchors.fill: parent
    z: 900

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(102 / 255, 102 / 255, 112 / 255, 0.6)
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    }

    Rectangle {
        id: panel
        objectName: "addBoardPanel"
        anchors.centerIn: parent
        width: Units.dp(400)
        height: tabs.height + (modal.tabBarIndex === 0 ? newContent.height : duplicateContent.height)
        radius: Units.dp(5)
        color: "white"
        clip: true

        Row {
            id: tabs
            height: Units.dp(50)
            Repeater {
                model: [qsTr(Strings.LABEL_NEW_BOARD), qsTr(Strings.LABEL_DUPLICATE_BOARD)]
                delegate: Rectangle {
                    objectName: index === 0 ? "newTab" : "duplicateTab"
                    width: Units.dp(200)
                    height: Units.dp(50)
                    color: modal.tabBarIndex === index ? "white" : "#f0f0f0"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        color: "#2c2c38"
                        font.family: "Montserrat"
                        font.bold: modal.tabBarIndex === index
                        font.pixelSize: Units.dp(15)
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: Units.dp(3)
                        visible: modal.tabBarIndex === index
                        color: "#ffd100"
                    }
                    MouseArea { anchors.fill: parent; onClicked: modal.tabBarIndex = index }
                }
            }
        }

        HubAddBoardContent {
            id: newContent
            objectName: "newBoardContent"
            anchors.top: tabs.bottom
            visible: modal.tabBarIndex === 0
            boardNames: modal.availableBoards
            onAddPressed: modal.addBoard(name)
            onCancelPressed: modal.close()
        }

        HubDuplicateBoardContent {
            id: duplicateContent
            objectName: "duplicateBoardContent"
            anchors.top: tabs.bottom
            visible: modal.tabBarIndex === 1
            boardNames: modal.availableBoards
            currentBoard: modal.currentBoard
            onDuplicatePressed: modal.duplicateBoard(sourceName, newBoardName)
            onCancelPressed: modal.close()
        }
    }

    Component {
        id: messageFactory
        HubDeleteBoardModal {
            showDeleteButton: false
            messageText: qsTr(Strings.TEXT_BOARD_ALREADY_EXIST)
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
        function onBoardCreated() { modal.close() }
        // The name was refused: the dialog stays, so the user can choose another.
        function onBoardNameExists() {
            if (modal.nameRefusedMessage)
                return
            var title = modal.tabBarIndex === 0 ? qsTr(Strings.TEXT_NEW_BOARD) : qsTr(Strings.TEXT_DUPLICATE_BOARD)
            modal.nameRefusedMessage = messageFactory.createObject(modal, { titleText: title, z: 10 })
        }
    }
}
