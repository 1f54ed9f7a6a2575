import QtQuick 2.15
import "qrc:/components"

// Host of the saved sessions list: makes the screen on demand and destroys it when it is left
// or a session is chosen. The main window shows its bottom bar while the list exists.
Item {
    id: host

    property bool loaded: false
    property var workspacesScreen: null
    readonly property var window: typeof mainWindow !== "undefined" ? mainWindow : null

    signal backButtonClicked()
    signal openWorkspace(string uuid)

    function loadWorkspacesScreenComponent() {
        if (workspacesScreen)
            return
        var screen = screenFactory.createObject(host)
        workspacesScreen = screen
        if (window)
            window.workspacesScreen = screen
        loaded = true
    }

    function destroyWSSScreen() {
        if (workspacesScreen)
            workspacesScreen.back()
    }

    function _destroyScreen() {
        var screen = workspacesScreen
        workspacesScreen = null
        if (window && window.workspacesScreen === screen)
            window.workspacesScreen = null
        loaded = false
        if (screen)
            screen.destroy()
    }

    anchors.fill: parent

    Component {
        id: screenFactory
        HubWorkspacesScreen {
            onBackButtonClicked: {
                host._destroyScreen()
                host.backButtonClicked()
            }
            onOpenWorkspace: {
                host._destroyScreen()
                host.openWorkspace(uuid)
            }
        }
    }
}
