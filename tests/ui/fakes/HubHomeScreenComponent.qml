import QtQuick 2.15

Item {
    id: host

    property var homeScreen: null
    property string screenState: "unused"
    property var joinWorkspace: null

    signal manageHubClicked()
    signal workspacesClicked()
    signal loaded()
    signal help()
    signal exitApp()
    signal joinToInvitedWorkspace(string uuid)

    function loadHomeScreenComponent() {
        callLog.record("home.loadHomeScreenComponent")
        homeScreen = homeScreenComponent.createObject(host)
        loaded()
    }
    function checkForUpdate() {
        callLog.record("home.checkForUpdate")
        screenState = "updateAlert"
    }
    function loadBoardComponent() { callLog.record("home.loadBoardComponent") }
    function forceJoinToWorkspace(hubId) { callLog.record("home.forceJoinToWorkspace", [hubId]) }
    // Opens a join screen as the user would, so that tests can see it hidden and shown again.
    function openJoinScreen() { joinWorkspace = homeScreenComponent.createObject(host) }

    anchors.fill: parent
    Component.onCompleted: mainWindow.homeScreenWindow = host

    Component {
        id: homeScreenComponent
        Item { anchors.fill: parent }
    }
}
