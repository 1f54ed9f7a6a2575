import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/items.js" as Items

// The other hubs in the open workspace, each with the board it is on and a way to go there.
// Names come from the other hubs: plain text throughout.
Rectangle {
    id: menu

    property var presences: []
    property string myHubId: ""
    property int myActiveBoard: 0

    readonly property var listControl: typeof WORKSPACES_LIST_CONTROL !== "undefined" ? WORKSPACES_LIST_CONTROL : null

    signal goTo(int activeBoard)

    // The open workspace's board at a 1-based position; null for none (a hub on no board has -1).
    function _boardAt(index) {
        var workspace = listControl ? listControl.activeWorkspace : null
        if (!workspace || index < 1 || index > workspace.numberOfBoards)
            return null
        return workspace.getBoardByIndex(index) || null
    }

    function _boardName(index) {
        if (index === myActiveBoard)
            return qsTr(Strings.LABEL_THIS_BOARD)
        var board = _boardAt(index)
        return board && board.name !== undefined ? board.name : ""
    }

    // Go to is offered only for a hub on another board that this workspace has.
    function _isOnAnotherBoard(index) {
        return index !== myActiveBoard && _boardAt(index) !== null
    }

    width: Units.dp(Items.wsGotoFloatingMenu.width)
    height: Math.max(Units.dp(Items.wsGotoFloatingMenu.height), rows.height)
    radius: Units.dp(Items.wsGotoFloatingMenu.radius)
    color: Items.wsGotoFloatingMenu.backgroundColor

    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }

    Column {
        id: rows
        width: parent.width
        Repeater {
            model: menu.presences
            delegate: Item {
                id: row
                readonly property bool isMine: modelData.hubId === menu.myHubId
                readonly property bool otherBoard: menu._isOnAnotherBoard(modelData.activeBoard)
                objectName: "presence_" + modelData.hubId
                width: rows.width
                height: isMine ? 0 : Units.dp(Items.wsGotoFloatingMenu.height)
                visible: !isMine

                Rectangle {
                    id: bubble
                    x: Units.dp(12)
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(30)
                    height: width
                    radius: width / 2
                    color: "#0cc59b"
                    Text {
                        anchors.centerIn: parent
                        text: (modelData.hubName || "").charAt(0)
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: "Montserrat"
                        font.bold: true
                        font.pixelSize: Units.dp(14)
                    }
                }

                Column {
                    anchors.left: bubble.right
                    anchors.leftMargin: Units.dp(10)
                    anchors.right: gotoButton.left
                    anchors.rightMargin: Units.dp(8)
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "presenceName"
                        width: parent.width
                        text: modelData.hubName || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Items.wsGotoFloatingMenu.textColor
                        font.family: "Montserrat"
                        font.weight: Font.DemiBold
                        font.pixelSize: Units.dp(Items.wsGotoFloatingMenu.fontSize)
                    }
                    Text {
                        objectName: "presenceBoard"
                        width: parent.width
                        text: qsTr(Strings.LABEL_ON) + " " + menu._boardName(modelData.activeBoard)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Items.wsGotoFloatingMenu.textColor
                        font.family: "Montserrat"
                        font.pixelSize: Units.dp(12)
                    }
                }

                HubButton {
                    id: gotoButton
                    objectName: "gotoButton"
                    anchors.right: parent.right
                    anchors.rightMargin: Units.dp(12)
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(68)
                    height: Units.dp(36)
                    textSize: 12
                    enabled: row.otherBoard
                    textValue: qsTr(Strings.BUTTON_GOTO)
                    onClicked: menu.goTo(modelData.activeBoard)
                }
            }
        }
    }
}
