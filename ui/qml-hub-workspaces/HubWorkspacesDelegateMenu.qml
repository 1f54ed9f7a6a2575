import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-workspaces/config-hub-workspaces-screen.js" as Config

// A card's context menu: rename, duplicate, and delete (sessions of this hub and user) or leave.
Rectangle {
    id: menu

    property bool canDelete: false

    signal renameClicked()
    signal duplicateClicked()
    signal deleteClicked()
    signal leaveClicked()

    width: Units.dp(Config.menu.width)
    height: Units.dp(Config.menu.height)
    radius: Units.dp(4)
    color: "white"
    border.width: 1
    border.color: "#e6e6e6"
    z: 100

    MouseArea { anchors.fill: parent }

    Column {
        anchors.fill: parent
        HubWorkspacesDelegateMenuButton {
            objectName: "renameEntry"
            text: qsTr(Strings.BUTTON_RENAME)
            onClicked: menu.renameClicked()
        }
        HubWorkspacesDelegateMenuButton {
            objectName: "duplicateEntry"
            text: qsTr(Strings.BUTTON_DUPLICATE)
            onClicked: menu.duplicateClicked()
        }
        HubWorkspacesDelegateMenuButton {
            objectName: menu.canDelete ? "deleteEntry" : "leaveEntry"
            text: menu.canDelete ? qsTr(Strings.BUTTON_DELETE) : qsTr(Strings.BUTTON_LEAVE)
            textColor: menu.canDelete ? Config.menu.deleteColor : Config.screen.textColor
            onClicked: menu.canDelete ? menu.deleteClicked() : menu.leaveClicked()
        }
    }
}
