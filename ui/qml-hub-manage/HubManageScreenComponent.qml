import QtQuick 2.15

// Host of the settings screen, made once by the main window: at most one screen at a time.
Item {
    id: host

    property bool loaded: false
    property var joinScreenHidden: null

    signal backButtonClicked()
    signal updateButtonClicked()

    function loadManageScreenComponent() {
        if (mainWindow.manageScreen)
            return
        var screen = screenFactory.createObject(host)
        mainWindow.manageScreen = screen
        loaded = true
        var home = mainWindow.hubHomeScreenComponent
        if (home && home.joinWorkspace) {
            joinScreenHidden = home.joinWorkspace
            joinScreenHidden.visible = false
        }
        screen.backButtonClicked.connect(function () {
            if (mainWindow.hubBottomBarComponent)
                mainWindow.hubBottomBarComponent.setSettingsMenuState(false)
            host.backButtonClicked()
            destroyManageScreen()
        })
        screen.updateButtonClicked.connect(host.updateButtonClicked)
    }

    function destroyManageScreen() {
        var screen = mainWindow.manageScreen
        if (!screen)
            return
        mainWindow.manageScreen = null
        loaded = false
        if (joinScreenHidden) {
            joinScreenHidden.visible = true
            joinScreenHidden = null
        }
        screen.destroy()
    }

    // The screen's state; 0 without a screen.
    function getState() {
        return mainWindow.manageScreen ? mainWindow.manageScreen.state : 0
    }

    anchors.fill: parent

    Component {
        id: screenFactory
        HubManageScreen {}
    }
}
