import QtQuick 2.15

Item {
    property bool visibleBar: false

    signal settingsButtonClicked()
    signal backToHome()
    signal newWorkspace()
    signal workspaces()
    signal help()
    signal exitApp()

    function loadBottomBarComponent() { callLog.record("bottomBar.loadBottomBarComponent") }
    function setSettingsMenuState(state) { callLog.record("bottomBar.setSettingsMenuState", [state]) }
    function setHelpMenuState(state) { callLog.record("bottomBar.setHelpMenuState", [state]) }
    function setWorkspaceState(state) { callLog.record("bottomBar.setWorkspaceState", [state]) }

    anchors.fill: parent
}
