import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-bottombar.js" as BarConfig

// The bottom bar's action menu: back to home (only with the home screen), a new workspace, the
// saved workspaces, and exit (only without the home screen).
Item {
    id: menu

    readonly property bool homeScreenEnabled: typeof HOME_SCREEN !== "undefined" && !!HOME_SCREEN

    signal backToHomeClicked()
    signal newWorkspaceClicked()
    signal workspacesClicked()
    signal exitClicked()

    width: grid.width
    height: grid.height + Units.dp(BarConfig.actionMenu.topMargin)

    // Rounded at the top right only.
    Rectangle {
        anchors.fill: parent
        radius: Units.dp(BarConfig.actionMenu.radius)
        color: BarConfig.actionMenu.color
        opacity: BarConfig.actionMenu.opacity

        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            width: parent.width - parent.radius
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height - parent.radius
            color: parent.color
        }
    }

    // Touches on the menu stay with it.
    MouseArea {
        anchors.fill: parent
    }

    Grid {
        id: grid
        anchors.top: parent.top
        anchors.topMargin: Units.dp(BarConfig.actionMenu.topMargin)
        columns: BarConfig.actionMenu.columns
        rows: BarConfig.actionMenu.rows
        spacing: Units.dp(BarConfig.actionMenu.spacing)

        HubPlacedCallSecondaryBarButton {
            objectName: "backToHomeAction"
            visible: menu.homeScreenEnabled
            file: Assets.BUTTON_ACTION_MENU_HOME.asset
            bottomText: qsTr(Strings.BUTTON_BACK_HOME)
            onButtonClicked: menu.backToHomeClicked()
        }
        HubPlacedCallSecondaryBarButton {
            objectName: "newWorkspaceAction"
            file: Assets.BUTTON_ACTION_MENU_WORKSPACE.asset
            bottomText: qsTr(Strings.BUTTON_NEW_WS)
            onButtonClicked: menu.newWorkspaceClicked()
        }
        HubPlacedCallSecondaryBarButton {
            objectName: "workspacesAction"
            file: Assets.BUTTON_ACTION_MENU_WORKSPACES.asset
            bottomText: qsTr(Strings.BUTTON_WSS)
            onButtonClicked: menu.workspacesClicked()
        }
        HubPlacedCallSecondaryBarButton {
            objectName: "exitAction"
            visible: !menu.homeScreenEnabled
            file: Assets.BUTTON_ACTION_MENU_EXIT.asset
            bottomText: qsTr(Strings.BUTTON_EXIT_APP)
            onButtonClicked: menu.exitClicked()
        }
    }
}
