import QtQuick 2.15
import "qrc:/components"
import "qrc:/qml-hub-updater"
import "qrc:/strings.js" as Strings
import "qrc:/config-hub.js" as Config

// Host of the home screen, made once by the main window. Whether or not the home screen is shown
// (HOME_SCREEN), it holds the reactions that must work on every screen: an incoming call, an
// invitation, the join screen, the message that a workspace is full, and the update checker.
Item {
    id: host

    property string screenState: Config.screenStates.unused
    property var homeScreen: null
    property var incomingCall: null
    property var incommingInvite: null
    property var joinWorkspace: null
    property var updaterChecker: null
    // The join screen was opened by the program (a workspace another hub holds open).
    property bool joinForced: false

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var webrtcConnection: typeof WEBRTC_CONNECTION !== "undefined" ? WEBRTC_CONNECTION : null
    readonly property bool homeScreenEnabled: typeof HOME_SCREEN !== "undefined" && !!HOME_SCREEN
    readonly property bool voipSupport: typeof VoIP_SUPPORT !== "undefined" && !!VoIP_SUPPORT

    signal manageHubClicked()
    signal workspacesClicked()
    signal loaded()
    signal help()
    signal exitApp()
    signal joinToInvitedWorkspace(string uuid)

    function loadHomeScreenComponent() {
        if (!homeScreen) {
            homeScreen = homeScreenFactory.createObject(mainWindow.viewContainer)
            homeScreen.startCallClicked.connect(_startCall)
            homeScreen.joinWorkspaceClicked.connect(function () {
                joinForced = false
                _openJoinScreen()
            })
            homeScreen.manageHubClicked.connect(host.manageHubClicked)
            homeScreen.workspacesClicked.connect(host.workspacesClicked)
            homeScreen.updateHubClicked.connect(function () {
                if (updaterChecker)
                    updaterChecker.checkForUpdate()
            })
            homeScreen.helpClicked.connect(host.help)
            homeScreen.exitAppClicked.connect(host.exitApp)
        }
        mainWindow.homeScreenWindow = host
        loadBoardComponent()
        _makeUpdaterChecker()
        loaded()
    }

    function forceJoinToWorkspace(hubId) {
        joinForced = true
        _openJoinScreen()
        if (connectionManager)
            connectionManager.joinToHub(hubId)
    }

    function checkForUpdate() {
        screenState = Config.screenStates.updateAlert
        if (updaterChecker)
            updaterChecker.checkForUpdate()
    }

    function loadBoardComponent() {
        if (mainWindow.hubBoardComponent)
            mainWindow.hubBoardComponent.loadBoardComponent()
    }

    function _setBoardScreenState(state) {
        if (mainWindow.hubBoardComponent)
            mainWindow.hubBoardComponent.boardScreenState = state
    }

    function _startCall() {
        mainWindow.uiScreen = Config.UIScreen.CommunicationScreen
        screenState = Config.screenStates.calling
        if (mainWindow.hubBoardComponent)
            mainWindow.hubBoardComponent.startNewCall()
    }

    // A new checker on each home screen; it checks at once.
    function _makeUpdaterChecker() {
        if (updaterChecker)
            updaterChecker.destroy()
        screenState = Config.screenStates.updateAlert
        updaterChecker = checkerFactory.createObject(mainWindow.contentItem)
    }

    function _showHomeAgain() {
        screenState = Config.screenStates.initial
        host.visible = homeScreenEnabled
    }

    function _openJoinScreen() {
        if (joinWorkspace)
            joinWorkspace.destroy()
        // Over the board host, which is made later on the same item and would cover it.
        var screen = factory.create(factory.files.joinWorkspace, mainWindow.contentItem, { z: 500 })
        joinWorkspace = screen
        if (!screen)
            return
        screenState = Config.screenStates.joining
        screen.backButtonClicked.connect(function () {
            screenState = Config.screenStates.initial
            _destroyJoinScreen(screen)
        })
        screen.joinButtonClicked.connect(function (hubId) {
            if (connectionManager)
                connectionManager.joinToHub(hubId)
        })
        screen.callEstablished.connect(function () {
            mainWindow.uiScreen = Config.UIScreen.CommunicationScreen
            _destroyJoinScreen(screen)
        })
        screen.hidden.connect(function () { _destroyJoinScreen(screen) })
        screen.cancelClicked.connect(function () {
            if (connectionManager)
                connectionManager.cancelJoin()
            if (!joinForced)
                return
            if (connectionManager && connectionManager.callStatus === mainWindow.statusValues.CALL_STATUS_CONNECTED)
                _setBoardScreenState(Config.boardScreenStates.initial)
            else
                screenState = Config.screenStates.initial
            _destroyJoinScreen(screen)
        })
        if (typeof screen.show === "function")
            screen.show()
    }

    function _destroyJoinScreen(screen) {
        if (joinWorkspace === screen)
            joinWorkspace = null
        screen.destroy()
    }

    function _destroyIncomingCall() {
        if (incomingCall) {
            incomingCall.destroy()
            incomingCall = null
        }
    }

    function _onCallReceived(hubId, hubName) {
        _setBoardScreenState(Config.boardScreenStates.calling)
        _destroyIncomingCall()
        var prompt = factory.create(factory.files.incomingCall, mainWindow.contentItem, { hubId: hubId, hubName: hubName, z: 800 })
        incomingCall = prompt
        if (!prompt)
            return
        prompt.acceptedCall.connect(function () {
            if (connectionManager)
                connectionManager.acceptCall()
            if (voipSupport && webrtcConnection)
                webrtcConnection.startLocalCamera()
            mainWindow.uiScreen = Config.UIScreen.CommunicationScreen
            screenState = Config.screenStates.calling
        })
        prompt.rejectedCall.connect(function () {
            if (connectionManager)
                connectionManager.rejectCall()
        })
        prompt.rejectedCallNoCamera.connect(function () {
            if (connectionManager)
                connectionManager.refuseCallNoCamera()
        })
        prompt.hidden.connect(function () {
            if (incomingCall === prompt)
                incomingCall = null
            prompt.destroy()
        })
    }

    function _onInviteRequest(hubName, hubId, workspaceId) {
        var prompt = factory.create(factory.files.incomingInvite, mainWindow.contentItem,
                                    { hubName: hubName, hubId: hubId, workspaceId: workspaceId, z: 800 })
        if (!prompt)
            return
        incommingInvite = prompt
        var finish = function () {
            if (incommingInvite === prompt)
                incommingInvite = null
            prompt.destroy()
        }
        prompt.connectionAccepted.connect(function () {
            if (connectionManager)
                connectionManager.acceptInvite(hubId, hubName, workspaceId)
            host.joinToInvitedWorkspace(workspaceId)
            finish()
        })
        prompt.connectionRejected.connect(function () {
            if (connectionManager)
                connectionManager.rejectInvite(hubId)
            finish()
        })
    }

    function _showWorkspaceFullMessage() {
        var message = mainWindow.errorMessageComponent.createObject(mainWindow.contentItem, {
            textValue: "Unfortunately you cannot open this workspace at the moment.<br>There are already two Hubs collaborating on this workspace. ",
            textFormat: Text.StyledText,
            buttonTextValue: "OK",
            z: 900
        })
        // Its own workspace was closed before the join: nothing starts a new one by itself; the
        // person starts one from the bottom bar.
        message.shown.connect(function () { TEST_MARKERS.mark("HubWorkspaceFull.shown") })
        message.hidden.connect(function () {
            TEST_MARKERS.mark("HubWorkspaceFull.hidden")
            message.destroy()
        })
        message.show()
    }

    anchors.fill: parent

    ScreenFactory {
        id: factory
    }

    Connections {
        target: host.connectionManager
        ignoreUnknownSignals: true
        function onCallReceived(hubId, hubName) { host._onCallReceived(hubId, hubName) }
        function onCallClosed() { host._destroyIncomingCall() }
        function onWorkspaceJoined(workspaceId) {
            mainWindow.uiScreen = Config.UIScreen.CommunicationScreen
            if (mainWindow.hubBoardComponent)
                mainWindow.hubBoardComponent.joinWorkspace(workspaceId)
        }
        function onInviteRequest(hubName, hubId, workspaceId) { host._onInviteRequest(hubName, hubId, workspaceId) }
        function onInviteCanceled() {
            if (host.incommingInvite) {
                host.incommingInvite.destroy()
                host.incommingInvite = null
            }
        }
        function onWorkspaceFullJoining() { host._showWorkspaceFullMessage() }
        // The workspace asked for is open: the join screen has done its part and must not stay
        // over the board.
        function onWorkspaceStatusChanged() {
            if (host.joinWorkspace && host.connectionManager
                    && host.connectionManager.workspaceStatus === mainWindow.statusValues.WORKSPACE_STATUS_OPEN) {
                host.screenState = Config.screenStates.initial
                host._destroyJoinScreen(host.joinWorkspace)
            }
        }
    }

    Connections {
        target: host.updaterChecker
        ignoreUnknownSignals: true
        function onNoUpdateAvailable() {
            if (host.screenState === Config.screenStates.unused || host.screenState === Config.screenStates.updateAlert)
                host._showHomeAgain()
        }
        function onUpdateAvailable(versionNumber) {
            // While the update alert is up, incoming calls are dropped without an answer.
            if (host.connectionManager)
                host.connectionManager.callStatus = mainWindow.statusValues.CALL_STATUS_DROP
            host.screenState = Config.screenStates.updateAlert
            mainWindow.updateVersionAvailable = versionNumber
            console.info("HubHomeScreenComponent: release", versionNumber, "is available; the update alert is shown")
            TEST_MARKERS.mark("HubHomeScreenComponent.updateAvailable", versionNumber)
        }
        function onUpdateCanceled() {
            if (host.connectionManager)
                host.connectionManager.callStatus = mainWindow.statusValues.CALL_STATUS_NONE
            host._showHomeAgain()
        }
        function onUpdateInstalling() {
            host.screenState = Config.screenStates.initial
        }
    }

    Component {
        id: homeScreenFactory
        HubHomeScreen {
            screenState: host.screenState
        }
    }

    Component {
        id: checkerFactory
        HubUpdaterChecker {}
    }
}
