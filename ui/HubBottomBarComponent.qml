import QtQuick 2.15
import "qrc:/components"
import "qrc:/config-hub.js" as Config

// Host of the bottom bar, made once by the main window. On the connection-error screen it moves
// onto that screen (or onto the settings screen opened over it), so the bar stays on top.
Item {
    id: host

    property bool visibleBar: false
    property var bar: null
    property var exitAlert: null

    signal settingsButtonClicked()
    signal backToHome()
    signal newWorkspace()
    signal workspaces()
    signal help()
    signal exitApp()

    function loadBottomBarComponent() {
        if (bar)
            return
        bar = barFactory.createObject(host)
    }

    function setSettingsMenuState(state) {
        if (bar)
            bar.settingsMenuEnabled = state
    }

    function setHelpMenuState(state) {
        if (bar)
            bar.helpMenuEnabled = state
    }

    // Closes the action menu; the argument is not used.
    function setWorkspaceState(state) {
        if (bar)
            bar.hideMenu()
    }

    function _onExitClicked() {
        if (exitAlert)
            return
        exitAlert = exitAlertFactory.createObject(mainWindow.contentItem, { z: 1000 })
    }

    parent: mainWindow.uiScreen === Config.UIScreen.ConnectionErrorScreen
            ? (mainWindow.manageWindow ? mainWindow.manageWindow
                                       : (mainWindow.connectionErrorWindow ? mainWindow.connectionErrorWindow : mainWindow.contentItem))
            : mainWindow.contentItem
    anchors.fill: parent
    z: 300

    Component {
        id: barFactory
        HubBottomBar {
            visible: host.visibleBar
            onSettingsButtonClicked: host.settingsButtonClicked()
            onBarBackToHomeClicked: host.backToHome()
            onBarNewWorkspaceClicked: host.newWorkspace()
            onBarWorkspacesClicked: host.workspaces()
            onHelpButtonClicked: host.help()
            onExitClicked: host._onExitClicked()
        }
    }

    Component {
        id: exitAlertFactory
        HubExitAlert {
            onAccepted: {
                host.exitAlert = null
                destroy()
                host.exitApp()
            }
            onRejected: {
                host.exitAlert = null
                destroy()
            }
        }
    }
}
