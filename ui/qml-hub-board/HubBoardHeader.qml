import QtQuick 2.15
import "qrc:/components"
import "qrc:/qml-hub-board-elements"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets

// The active board at the top left of the workspace screen: its name and number, the hubs on it,
// and the round board menu button whose menu renames, copies or deletes the board. The screen
// answers the menu's choices.
Item {
    id: header

    property var workspaceModel: null
    property string myHubId: ""
    property bool menuOpen: false
    readonly property var board: workspaceModel ? workspaceModel.activeBoard : null
    readonly property int numberOfBoards: workspaceModel ? workspaceModel.numberOfBoards : 0
    readonly property alias menu: menu
    readonly property alias menuButton: menuButton

    signal renameBoard(var boardModel)
    signal duplicateBoard(var boardModel)
    signal removeBoard(var boardModel)

    // Each choice closes the menu first.
    function _choose(choice) {
        menuOpen = false
        if (!board)
            return
        if (choice === "rename")
            renameBoard(board)
        else if (choice === "duplicate")
            duplicateBoard(board)
        else
            removeBoard(board)
    }

    width: row.width
    height: row.height
    visible: board !== null
    onEnabledChanged: if (!enabled) menuOpen = false
    onBoardChanged: if (!board) menuOpen = false

    Row {
        id: row
        spacing: Units.dp(12)

        Rectangle {
            id: pill
            width: Math.max(names.width, presences.width) + Units.dp(40)
            height: Units.dp(76)
            radius: Units.dp(14)
            color: Qt.rgba(24 / 255, 29 / 255, 48 / 255, 0.85)

            Row {
                id: names
                x: Units.dp(20)
                y: Units.dp(12)
                spacing: Units.dp(14)
                Text {
                    objectName: "boardName"
                    width: Math.min(implicitWidth, Units.dp(420))
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.board ? header.board.name : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.family: "Montserrat"
                    font.bold: true
                    font.pixelSize: Units.dp(18)
                }
                Text {
                    objectName: "boardNumber"
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.board && header.workspaceModel
                          ? qsTr(Strings.LABEL_BOARD_OF).arg(header.workspaceModel.activeBoardNumber).arg(header.numberOfBoards) : ""
                    textFormat: Text.PlainText
                    color: "#c8c8d0"
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(13)
                }
            }

            HubBoardPresencesList {
                id: presences
                objectName: "boardPresences"
                x: Units.dp(20)
                anchors.top: names.bottom
                anchors.topMargin: Units.dp(10)
                model: header.board ? header.board.presencesToQml : []
                myHubId: header.myHubId
            }
        }

        Item {
            id: menuButton
            objectName: "boardMenuButton"
            width: Units.dp(48)
            height: width
            anchors.verticalCenter: pill.verticalCenter
            opacity: header.enabled ? 1 : 0.4

            Image {
                anchors.fill: parent
                source: header.menuOpen || buttonArea.pressed ? Assets.BUTTON_BOARD_MENU_SELECTED.asset : Assets.BUTTON_BOARD_MENU_NORMAL.asset
                sourceSize: Qt.size(width, height)
            }
            MouseArea {
                id: buttonArea
                anchors.fill: parent
                onClicked: header.menuOpen = !header.menuOpen
            }
        }
    }

    // While the menu is open a press anywhere else on the screen closes it; the press is not
    // taken, so it still reaches what lies there.
    MouseArea {
        objectName: "pressElsewhere"
        parent: header.parent
        anchors.fill: parent
        z: 100000
        enabled: header.menuOpen
        visible: enabled
        onPressed: {
            mouse.accepted = false
            if (!menu.contains(mapToItem(menu, mouse.x, mouse.y))
                    && !menuButton.contains(mapToItem(menuButton, mouse.x, mouse.y)))
                header.menuOpen = false
        }
    }

    BoardSettingMenu {
        id: menu
        objectName: "boardSettingMenu"
        x: menuButton.x
        y: row.height + Units.dp(8)
        visible: header.menuOpen && header.enabled
        numberOfBoards: header.numberOfBoards
        onRenameClicked: header._choose("rename")
        onDuplicateClicked: header._choose("duplicate")
        onDeleteClicked: header._choose("delete")
    }
}
