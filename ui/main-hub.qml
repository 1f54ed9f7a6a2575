import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 1.4 as Controls1
import QtMultimedia 5.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/constants.js" as Constants
import "qrc:/config-hub.js" as Config

// The root window: design pixels, the screen state and the flow between the screens (sign-in,
// the first workspace, invitations, help, connection loss, exit). The screens of the hubs,
// workspaces and board are loaded from their resource files when the program has them.
Controls1.ApplicationWindow {
    id: mainWindow

    // ---------------------------------------------------------------- the native side
    // Context objects are looked up by name: a build without one of them still starts.
    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var workspacesListControl: typeof WORKSPACES_LIST_CONTROL !== "undefined" ? WORKSPACES_LIST_CONTROL : null
    readonly property var networkControl: typeof NETWORK_CONTROL !== "undefined" ? NETWORK_CONTROL : null
    readonly property var webrtcConnection: typeof WEBRTC_CONNECTION !== "undefined" ? WEBRTC_CONNECTION : null
    readonly property var volumeControl: typeof VOLUME_CONTROL !== "undefined" ? VOLUME_CONTROL : null
    readonly property var deviceWatcher: typeof DEVICE_WATCHER !== "undefined" ? DEVICE_WATCHER : null
    readonly property bool homeScreenEnabled: typeof HOME_SCREEN !== "undefined" && !!HOME_SCREEN
    readonly property bool homeBackgroundAnimated: typeof HOME_BACKGROUND_ANIMATED !== "undefined" && HOME_BACKGROUND_ANIMATED === true
    readonly property bool voipSupport: typeof VoIP_SUPPORT !== "undefined" && !!VoIP_SUPPORT
    readonly property bool stopOnParentFolder: typeof STOP_ON_PARENT_FOLDER !== "undefined" && !!STOP_ON_PARENT_FOLDER
    readonly property var timezoneControl: typeof TIMEZONE_CONTROL !== "undefined" ? TIMEZONE_CONTROL : null

    // Status values of the hub controller, read from its QML type when the program registers it.
    property var statusValues: ({
        CALL_STATUS_NONE: -1, CALL_STATUS_SEARCHING: 0, CALL_STATUS_CALLING: 1, CALL_STATUS_RINGING: 2,
        CALL_STATUS_CONNECTING: 3, CALL_STATUS_CONNECTED: 4, CALL_STATUS_DROP: 5,
        WORKSPACE_STATUS_NONE: -1, WORKSPACE_STATUS_SEARCHING: 0, WORKSPACE_STATUS_REQUESTING: 1,
        WORKSPACE_STATUS_JOINING: 2, WORKSPACE_STATUS_OPENING: 4, WORKSPACE_STATUS_OPEN: 5
    })

    // Resource files of the screens that other parts of the program provide.
    readonly property var screenFiles: ({
        login: "qrc:/HubLoginComponent.qml",
        homeScreen: "qrc:/HubHomeScreenComponent.qml",
        board: "qrc:/qml-hub-board/HubBoardComponent.qml",
        workspaces: "qrc:/qml-hub-workspaces/HubWorkspacesScreenComponent.qml",
        manage: "qrc:/qml-hub-manage/HubManageScreenComponent.qml",
        bottomBar: "qrc:/HubBottomBarComponent.qml",
        invite: "qrc:/HubInviteScreen.qml",
        feedback: "qrc:/HubFeedback.qml",
        fileDialog: "qrc:/components/UniversalFileDialog.qml"
    })

    // ---------------------------------------------------------------- window state
    property string uiScreen: Config.UIScreen.HomeScreen
    property int callState: hcm ? hcm.callStatus : statusValues.CALL_STATUS_NONE
    property int workspaceState: hcm ? hcm.workspaceStatus : statusValues.WORKSPACE_STATUS_NONE
    property bool openingWS: false
    property bool closingApp: false
    property bool loadingItems: false
    property bool proxyErrorCatched: false
    property string updateVersionAvailable: ""
    property var devicesPaths: []
    property date currentDate: new Date()
    property bool isCompleted: false
    property Item viewContainer: viewItem
    property string deviceTimeZone: ""

    property Item homeScreenWindow: null
    property Item boardWindow: null
    property Item boardWorkspaceWindow: null
    property Item manageWindow: null
    property Item connectionErrorWindow: null
    property Item whiteboardView: null
    property var hubInviteScreen: null
    property var feedbackScreen: null
    // The name under which the feedback form's own screens look for it; the form also records
    // itself here, so it stays writable.
    property var feedbackWindow: null
    property var workspacesScreen: null
    property var manageScreen: null
    property var inviteTimer: null
    property var ipPanel: null

    // The long-lived hosts, null while the program has no such screen.
    property var hubHomeScreenComponent: null
    property var hubBoardComponent: null
    property var hubWorkspacesScreenComponent: null
    property var hubLoginComponent: null
    property var manageHubScreenComponent: null
    property var hubBottomBarComponent: null

    property var openImageDialog: null
    property var saveImageDialog: null
    property var exportToPDFDialog: null
    property Component errorMessageComponent: errorMessageFactory
    readonly property alias ringtonePlayer: ringtoneLoader.item
    readonly property alias virtualKeyboard: keyboard

    // Exit in a connected call waits for the call's end, but never longer than this.
    property int exitGraceTime: 5000
    property bool waitingForCallEnd: false
    // How the application ends; replaced by tests.
    property var quitHandler: null

    property bool launched: false
    property string screenStateBeforeFeedback: ""
    // The feedback form lies over the board, the workspaces list and the home screen, under the
    // on-screen keyboard (99) that types into it; opened from the settings screen (250), over that
    // screen and under the bottom bar (300).
    readonly property real feedbackZ: 98
    readonly property real feedbackOverSettingsZ: 280
    property var joinScreenHiddenByFeedback: null
    property var connectionLostScreen: null
    property var workspaceFullMessage: null

    readonly property bool ringing: [statusValues.CALL_STATUS_SEARCHING, statusValues.CALL_STATUS_CALLING,
                                     statusValues.CALL_STATUS_CONNECTING, statusValues.CALL_STATUS_RINGING].indexOf(callState) >= 0
    readonly property bool bottomBarVisible: uiScreen !== Config.UIScreen.HomeScreen
                                             || (manageHubScreenComponent !== null && !!manageHubScreenComponent.loaded)
                                             || (hubWorkspacesScreenComponent !== null && !!hubWorkspacesScreenComponent.loaded)
                                             || (hubHomeScreenComponent !== null
                                                 && hubHomeScreenComponent.screenState !== Config.screenStates.initial)

    signal applicationQuit()

    flags: Qt.Window | Qt.FramelessWindowHint
    visible: true
    title: ""
    width: Screen.width + 1
    height: Screen.height + 1
    minimumWidth: Screen.width + 1
    minimumHeight: Screen.height + 1
    color: "#262a3b"

    // ---------------------------------------------------------------- design pixels
    // The interface takes its design pixels from Units, which follows this window; these read
    // the window's own size at once, before Units hears of a change.
    function scale() {
        return Units.scaleFor(width, height)
    }

    function dp(value) {
        return value * scale()
    }

    Binding { target: Units; property: "surfaceWidth"; value: mainWindow.width }
    Binding { target: Units; property: "surfaceHeight"; value: mainWindow.height }

    // ---------------------------------------------------------------- helpers
    function quitApplication() {
        waitingForCallEnd = false
        exitGraceTimer.stop()
        applicationQuit()
        if (quitHandler)
            quitHandler()
        else
            Qt.quit()
    }

    function _createFromFile(url, parent, properties) {
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            // A screen that this build does not have yet is simply left out; one that is there
            // but does not load is a fault that must show in the log.
            var error = component.errorString()
            if (error.indexOf("No such file or directory") >= 0)
                console.info("Main: screen", url, "is not in this build; it is left out")
            else
                console.warn("Main: cannot load", url, error.trim())
            return null
        }
        var object = component.createObject(parent, properties || {})
        if (!object)
            console.warn("Main: cannot create", url, component.errorString())
        return object
    }

    function _loadStatusValues() {
        var names = Object.keys(statusValues)
        var body = names.map(function (name) { return name + ": ConnectionManager." + name }).join(", ")
        try {
            // The module may be there without the hub controller's type (the proxy types come first).
            var bridge = Qt.createQmlObject("import QtQml 2.15; import Hub 1.0; QtObject { property var values: "
                                            + "typeof ConnectionManager === 'undefined' ? null : ({ " + body + " }) }",
                                            mainWindow, "HubStatusValues")
            if (bridge.values)
                statusValues = bridge.values
            bridge.destroy()
        } catch (error) {
            console.info("Main: the module Hub is not available; the status values keep their defaults")
        }
    }

    // The invitation timer is the program's own timer type when it has one.
    function _makeInviteTimer() {
        var timer = null
        try {
            timer = Qt.createQmlObject("import Canvas 1.0; MyTimer { interval: 15000; repeat: false }", mainWindow, "InviteTimer")
        } catch (error) {
            timer = Qt.createQmlObject("import QtQuick 2.15; Timer { interval: 15000; repeat: false }", mainWindow, "InviteTimer")
        }
        timer.triggered.connect(_onInviteTimeout)
        return timer
    }

    function _onInviteTimeout() {
        inviteTimer.stop()
        if (hcm)
            hcm.cancelInvite()
    }

    function _stopInviteTimer() {
        if (inviteTimer && inviteTimer.running)
            inviteTimer.stop()
    }

    function _createHosts() {
        var host = mainWindow.contentItem
        hubHomeScreenComponent = _createFromFile(screenFiles.homeScreen, host)
        hubBoardComponent = _createFromFile(screenFiles.board, host)
        hubWorkspacesScreenComponent = _createFromFile(screenFiles.workspaces, host)
        hubLoginComponent = _createFromFile(screenFiles.login, host)
        manageHubScreenComponent = _createFromFile(screenFiles.manage, host)
        hubBottomBarComponent = _createFromFile(screenFiles.bottomBar, host)

        if (hubHomeScreenComponent) {
            hubHomeScreenComponent.manageHubClicked.connect(_openSettings)
            hubHomeScreenComponent.workspacesClicked.connect(_openWorkspacesList)
            hubHomeScreenComponent.loaded.connect(function () { uiScreen = Config.UIScreen.HomeScreen })
            hubHomeScreenComponent.help.connect(openFeedback)
            hubHomeScreenComponent.exitApp.connect(exitApp)
            hubHomeScreenComponent.joinToInvitedWorkspace.connect(function (uuid) {
                if (hubBoardComponent)
                    hubBoardComponent.joinWorkspace(uuid)
            })
        }
        if (hubBoardComponent) {
            hubBoardComponent.inviteClicked.connect(showInviteScreen)
            if (hubBoardComponent.boardScreenStateChanged)
                hubBoardComponent.boardScreenStateChanged.connect(function () {
                    if (hubBottomBarComponent)
                        hubBottomBarComponent.setWorkspaceState(false)
                })
        }
        if (hubWorkspacesScreenComponent)
            hubWorkspacesScreenComponent.openWorkspace.connect(_onOpenWorkspaceFromList)
        if (hubLoginComponent) {
            hubLoginComponent.loginSuccessful.connect(_onLoginSuccessful)
            // One sign-in at a time: one started otherwise (the error screen's Retry) takes the
            // place of a pending retry, which would sign in a second time once it ends.
            hubLoginComponent.signInStarted.connect(function () { connectionRetryTimer.stop() })
        }
        if (manageHubScreenComponent)
            manageHubScreenComponent.updateButtonClicked.connect(function () {
                if (hubHomeScreenComponent)
                    hubHomeScreenComponent.checkForUpdate()
            })
        if (hubBottomBarComponent) {
            hubBottomBarComponent.visibleBar = Qt.binding(function () { return mainWindow.bottomBarVisible })
            hubBottomBarComponent.settingsButtonClicked.connect(_openSettings)
            hubBottomBarComponent.backToHome.connect(function () {
                if (hubBoardComponent)
                    hubBoardComponent.closeSession(true)
            })
            hubBottomBarComponent.newWorkspace.connect(function () {
                if (hubBoardComponent)
                    hubBoardComponent.createWorkspace()
            })
            hubBottomBarComponent.workspaces.connect(_openWorkspacesList)
            hubBottomBarComponent.help.connect(openFeedback)
            hubBottomBarComponent.exitApp.connect(exitApp)
        }
    }

    // The file choosers are made on their first use ("openImage", "saveImage", "exportToPDF"):
    // each is a screen of its own with its folder model, and the start need not wait for them.
    function makeFileDialog(purpose) {
        var settings = {
            openImage: {
                nameFilters: ["*.jpg", "*.png", "*.jpeg", "*.bmp", "*.gif", "*.tiff"],
                selectedNameFilter: "All (*.jpg *.png *.jpeg *.bmp *.gif *.tiff)",
                okButtonText: "OK"
            },
            saveImage: { nameFilters: ["*.png"], selectedNameFilter: "Image files (*.png)" },
            exportToPDF: { nameFilters: ["*.pdf"], selectedNameFilter: "Portable Document (*.pdf)" }
        }[purpose]
        var name = purpose + "Dialog"
        if (!settings || mainWindow[name])
            return mainWindow[name] || null
        mainWindow[name] = _createFromFile(screenFiles.fileDialog, mainWindow.contentItem, settings)
        return mainWindow[name]
    }

    function _openSettings() {
        // The settings screen takes the place of an open feedback form, which would lie over it.
        _closeFeedback()
        if (manageHubScreenComponent)
            manageHubScreenComponent.loadManageScreenComponent()
    }

    function _openWorkspacesList() {
        if (hubWorkspacesScreenComponent)
            hubWorkspacesScreenComponent.loadWorkspacesScreenComponent()
    }

    // ---------------------------------------------------------------- the flow
    function launchApp() {
        if (launched)
            return
        launched = true
        if (homeBackgroundAnimated)
            backgroundHost.loadBackgroundComponent()
        if (hubBottomBarComponent)
            hubBottomBarComponent.loadBottomBarComponent()
        if (hubLoginComponent)
            hubLoginComponent.loadLoginComponent(true)
    }

    function _onLoginSuccessful() {
        if (workspacesListControl)
            workspacesListControl.retrieveWorkspaces()
        if (hcm)
            hcm.xmppConnect()
    }

    function _onLoginFullDone() {
        connectionRetries = 0
        connectionRetryTimer.stop()
        var home = hubHomeScreenComponent
        if (home) {
            if (!home.homeScreen) {
                home.loadHomeScreenComponent()
            } else {
                home.visible = homeScreenEnabled
                home.screenState = Config.screenStates.initial
                home.checkForUpdate()
                home.loadBoardComponent()
            }
        }
        // A reconnection while a workspace is open (or being opened) keeps it: a new one is made
        // only when none is, so drafts do not pile up on the service.
        if (homeScreenEnabled || !canvasManager)
            return
        if (canvasManager.isThereCanvas() || openingWS) {
            console.info("Main: signed in; the open workspace stays")
            return
        }
        console.info("Main: signed in; a new workspace is started")
        canvasManager.createWhiteboard(qsTr(Strings.DEFAULT_WS_NAME))
    }

    function _onOpenWorkspaceFromList(uuid) {
        if (canvasManager && uuid === canvasManager.currentCanvasId) {
            hubWorkspacesScreenComponent.destroyWSSScreen()
            return
        }
        if (hubBoardComponent)
            hubBoardComponent.openWorkspace(uuid)
        openingWS = true
    }

    function _showWorkspaceFullMessage() {
        if (workspaceFullMessage)
            return
        var parentItem = hubWorkspacesScreenComponent || viewContainer
        workspaceFullMessage = errorMessageFactory.createObject(parentItem, {
            textValue: "Unfortunately you cannot open this workspace at the moment.<br>There are already two Hubs collaborating on this workspace. ",
            textFormat: Text.StyledText,
            textColor: Colors.textPrimaryColor,
            buttonTextValue: "OK",
            z: 1000
        })
        workspaceFullMessage.shown.connect(function () { TEST_MARKERS.mark("HubWorkspaceFull.shown") })
        workspaceFullMessage.hidden.connect(function () {
            TEST_MARKERS.mark("HubWorkspaceFull.hidden")
            workspaceFullMessage.destroy()
            workspaceFullMessage = null
        })
        workspaceFullMessage.show()
    }

    function restartConnectionProcess() {
        if (hubHomeScreenComponent) {
            hubHomeScreenComponent.visible = false
            hubHomeScreenComponent.screenState = Config.screenStates.unused
        }
        if (hubLoginComponent)
            hubLoginComponent.restartLoginProcess()
    }

    function restartConnectionProcessByProxyConfiguration() {
        if (canvasManager && canvasManager.isThereCanvas()) {
            var id = canvasManager.currentCanvasId
            if (hcm)
                hcm.closeWorkspace(id)
            canvasManager.closeCanvas(id)
        }
        if (hcm)
            hcm.closeCall()
    }

    function _onServicesConnectionError() {
        _stopInviteTimer()
        if (uiScreen === Config.UIScreen.CommunicationScreen) {
            uiScreen = Config.UIScreen.ConnectionErrorScreen
            _showConnectionLost()
        } else {
            uiScreen = Config.UIScreen.ConnectionErrorScreen
            _restartConnectionLater()
        }
    }

    // A connection lost before the hub was back at work is tried again after a pause that grows
    // with each loss: the keep-alive's time-out, its interval, then the connectivity check's
    // period. An XMPP server that refuses every connection is then asked again at that pace, not
    // at once and again, and so is the service's sign-in in front of it. A sign-in that reaches
    // the XMPP server starts the pauses afresh.
    property int connectionRetries: 0
    property var connectionRetryDelays: Config.connectionRetryDelaysMs

    function _restartConnectionLater() {
        var delays = connectionRetryDelays
        connectionRetryTimer.interval = delays[Math.min(connectionRetries, delays.length - 1)]
        connectionRetries += 1
        console.info("Main: the connection is lost; signing in again in", connectionRetryTimer.interval, "ms")
        connectionRetryDueAt = Date.now() + connectionRetryTimer.interval
        connectionRetryTimer.restart()
    }

    // When the pause ends by the wall clock. QML's Timer follows the animation clock, which runs
    // ahead of the wall clock while the splash turns on a display without a real refresh (a 5 s
    // pause has ended after 3 s): a timer that fires early waits for the rest.
    property double connectionRetryDueAt: 0

    function _onConnectionRetryDue() {
        var rest = connectionRetryDueAt - Date.now()
        if (rest > 0) {
            connectionRetryTimer.interval = rest
            connectionRetryTimer.restart()
            return
        }
        // Offline, the sign-in could not start: the next pause is waited for instead, so the hub
        // signs in again once it is back online rather than never.
        if (networkControl && !networkControl.isOnline) {
            console.info("Main: offline; the sign-in waits for the next pause")
            _restartConnectionLater()
            return
        }
        restartConnectionProcess()
    }

    Timer {
        id: connectionRetryTimer
        repeat: false
        onTriggered: mainWindow._onConnectionRetryDue()
    }

    // The board stays on screen under the message until the user confirms while online.
    function _showConnectionLost() {
        if (connectionLostScreen)
            return
        var parentItem = hubBoardComponent || viewContainer
        connectionLostScreen = connectionLostFactory.createObject(parentItem, { z: 1000 })
        connectionLostScreen.show()
    }

    function _onConnectionLostConfirmed() {
        if (!networkControl || !networkControl.isOnline)
            return
        connectionLostScreen.hide()
        if (canvasManager) {
            var id = canvasManager.currentCanvasId
            if (hcm)
                hcm.closeWorkspace(id)
            canvasManager.closeCanvas(id)
        }
        if (hubBoardComponent)
            hubBoardComponent.closeSession(false)
        restartConnectionProcess()
    }

    function showInviteScreen() {
        if (!hubInviteScreen) {
            // Over the board host, which is made later on the same item and would cover it.
            hubInviteScreen = _createFromFile(screenFiles.invite, mainWindow.contentItem, { z: 500 })
            if (!hubInviteScreen)
                return
            var screen = hubInviteScreen
            screen.inviteButtonClicked.connect(function (hubId) {
                if (hcm && canvasManager)
                    hcm.inviteToHub(hubId, canvasManager.currentCanvasId)
                _stopInviteTimer()
                inviteTimer.start()
            })
            screen.cancelClicked.connect(function () {
                if (hcm)
                    hcm.cancelInvite()
                _destroyInviteScreen(screen)
            })
            screen.backButtonClicked.connect(function () { _destroyInviteScreen(screen) })
            screen.whiteboardClosed.connect(function () { _destroyInviteScreen(screen) })
        }
        hubInviteScreen.show()
    }

    function _destroyInviteScreen(screen) {
        if (hubInviteScreen === screen)
            hubInviteScreen = null
        screen.destroy()
    }

    // The form lies over whatever screen is shown (the board, the saved sessions, the settings
    // screen), not inside the home-screen host, which is hidden under the board once a session is
    // open; the bottom bar stays over it with its help button lit.
    function openFeedback() {
        if (feedbackScreen)
            return
        var overSettings = manageHubScreenComponent !== null && !!manageHubScreenComponent.loaded
        var form = _createFromFile(screenFiles.feedback, mainWindow.contentItem,
                                   { z: overSettings ? feedbackOverSettingsZ : feedbackZ })
        if (!form)
            return
        feedbackScreen = form
        feedbackWindow = form
        if (hubBottomBarComponent)
            hubBottomBarComponent.setHelpMenuState(true)
        if (hubHomeScreenComponent) {
            screenStateBeforeFeedback = hubHomeScreenComponent.screenState
            hubHomeScreenComponent.screenState = Config.screenStates.feedback
            if (hubHomeScreenComponent.joinWorkspace) {
                joinScreenHiddenByFeedback = hubHomeScreenComponent.joinWorkspace
                joinScreenHiddenByFeedback.visible = false
            }
        }
        form.cancelClicked.connect(_closeFeedback)
        form.sendFeedbackClicked.connect(function (firstName, lastName, email, comment, attachLogs) {
            if (hcm)
                hcm.submitFeedback(firstName, lastName, email, comment, attachLogs)
        })
        form.emailCheckFailed.connect(function () { _feedbackMessage(qsTr(Strings.TEXT_FEEDBACK_EMAIL_ERROR)) })
        form.minimunCharsOnCommentFailed.connect(function () {
            _feedbackMessage(qsTr(Strings.TEXT_FEEDBACK_MIN_CHARS_FORM).arg(Constants.FEEDBACK_FORM_MIN_LENGTH))
        })
    }

    // The help button off, the home-screen host's state as before the form, the form gone.
    function _closeFeedback() {
        if (!feedbackScreen)
            return
        if (hubBottomBarComponent)
            hubBottomBarComponent.setHelpMenuState(false)
        if (hubHomeScreenComponent)
            hubHomeScreenComponent.screenState = screenStateBeforeFeedback
        _destroyFeedback()
    }

    function _destroyFeedback() {
        if (!feedbackScreen)
            return
        feedbackScreen.destroy()
        feedbackScreen = null
        feedbackWindow = null
        if (joinScreenHiddenByFeedback) {
            joinScreenHiddenByFeedback.visible = true
            joinScreenHiddenByFeedback = null
        }
    }

    function _feedbackMessage(text) {
        if (!feedbackScreen)
            return
        var message = errorMessageFactory.createObject(feedbackScreen, {
            textValue: text,
            buttonTextValue: qsTr(Strings.BUTTON_OK),
            overlayColor: Colors.viewBackgroundPrimaryColor,
            overlayOpacity: 0.85,
            z: 1000
        })
        message.hidden.connect(function () { message.destroy() })
        message.show()
    }

    function exitApp() {
        if (closingApp) {
            console.info("Sarvik-Hub is closing...")
            return
        }
        closingApp = true
        var inCall = hcm !== null && hcm.callStatus === statusValues.CALL_STATUS_CONNECTED
        if (inCall)
            _waitForCallEnd()
        if (hcm)
            hcm.closeCall()
        if (!inCall)
            quitApplication()
    }

    function _waitForCallEnd() {
        waitingForCallEnd = true
        exitGraceTimer.restart()
    }

    function showVirtualKeyboard() {
        showKeyboard()
    }

    function showKeyboard() {
        keyboard.forceToShow = true
        Qt.inputMethod.show()
    }

    function showIPs() {
        if (ipPanel)
            return
        var addresses = canvasManager ? canvasManager.allIpAddresses() : []
        ipPanel = ipPanelFactory.createObject(mainWindow.contentItem, { addresses: addresses })
    }

    // ---------------------------------------------------------------- start
    Component.onCompleted: {
        if (timezoneControl)
            deviceTimeZone = timezoneControl.timeZone
        _loadStatusValues()
        inviteTimer = _makeInviteTimer()
        _createHosts()
        isCompleted = true
        launchApp()
        viewContainer = viewItem
    }

    onClosing: {
        if (closingApp) {
            console.info("Sarvik-Hub is closing...")
            close.accepted = false
            return
        }
        closingApp = true
        var inCall = hcm !== null && hcm.callStatus === statusValues.CALL_STATUS_CONNECTED
        if (inCall) {
            close.accepted = false
            _waitForCallEnd()
        }
        if (hcm)
            hcm.closeCall()
    }

    onVisibilityChanged: console.info("ApplicationWindow visibility changed to", visibility)
    onActiveChanged: {
        if (opacity !== 0)
            mainWindow.update()
    }

    // ---------------------------------------------------------------- reactions
    Connections {
        target: mainWindow.hcm
        ignoreUnknownSignals: true
        function onLoginFullDone() { mainWindow._onLoginFullDone() }
        function onWorkspaceOpen(workspaceId) {
            mainWindow.uiScreen = Config.UIScreen.CommunicationScreen
            if (mainWindow.openingWS && mainWindow.hubBoardComponent)
                mainWindow.hubBoardComponent.joinWorkspace(workspaceId)
            mainWindow.openingWS = false
        }
        function onOpenWorkspaceError() { mainWindow.openingWS = false }
        function onWorkspaceOngoing(hubId) {
            if (mainWindow.openingWS && mainWindow.hubHomeScreenComponent) {
                mainWindow.hubHomeScreenComponent.visible = true
                mainWindow.hubHomeScreenComponent.forceJoinToWorkspace(hubId)
            }
            mainWindow.openingWS = false
        }
        function onWorkspaceFull() {
            if (mainWindow.openingWS)
                mainWindow._showWorkspaceFullMessage()
            mainWindow.openingWS = false
        }
        function onInviteAccepted() { mainWindow._stopInviteTimer() }
        function onInviteRefused() { mainWindow._stopInviteTimer() }
        function onServicesConnectionError() { mainWindow._onServicesConnectionError() }
        function onFeedbackOk() {
            if (mainWindow.feedbackScreen)
                mainWindow.feedbackScreen.loadSuccessScreen()
        }
        function onFeedbackError() { mainWindow._feedbackMessage(qsTr(Strings.TEXT_FEEDBACK_ERROR_FORM)) }
    }

    Connections {
        target: mainWindow.canvasManager
        ignoreUnknownSignals: true
        function onCanvasCreated(id) {
            if (mainWindow.hubBoardComponent)
                mainWindow.hubBoardComponent.openWorkspace(id)
            mainWindow.openingWS = true
        }
        function onProgressBarStart() { mainWindow.loadingItems = true }
        function onProgressBarCanceled() { mainWindow.loadingItems = false }
        function onProgressBarFail() { mainWindow.loadingItems = false }
        function onProgressBarFinished() { mainWindow.loadingItems = false }
    }

    // Exit during a connected call: quit when the call has ended.
    Connections {
        target: mainWindow.hcm
        ignoreUnknownSignals: true
        function onCallClosed() {
            if (mainWindow.waitingForCallEnd)
                mainWindow.quitApplication()
        }
    }

    Connections {
        target: mainWindow.voipSupport ? mainWindow.webrtcConnection : null
        ignoreUnknownSignals: true
        function onUserDisconnected() {
            if (mainWindow.waitingForCallEnd)
                mainWindow.quitApplication()
        }
    }

    // A call that never reports its end must not keep the program alive.
    Timer {
        id: exitGraceTimer
        interval: mainWindow.exitGraceTime
        onTriggered: {
            console.warn("Main: the call did not end within", mainWindow.exitGraceTime, "ms; quitting")
            mainWindow.quitApplication()
        }
    }

    Connections {
        target: mainWindow.stopOnParentFolder ? mainWindow.deviceWatcher : null
        ignoreUnknownSignals: true
        function onDeviceAdded(dev) { mainWindow.devicesPaths = mainWindow.devicesPaths.concat([dev]) }
        function onDeviceRemoved(dev) {
            var paths = mainWindow.devicesPaths.slice()
            var index = paths.indexOf(dev)
            if (index >= 0) {
                paths.splice(index, 1)
                mainWindow.devicesPaths = paths
            }
        }
    }

    onRingingChanged: {
        if (ringing) {
            ringtoneLoader.active = true
            ringtoneLoader.item.play()
        } else if (ringtoneLoader.item) {
            ringtoneLoader.item.stop()
        }
    }

    // ---------------------------------------------------------------- children, back to front
    Image {
        id: backgroundImage
        anchors.fill: parent
        source: Assets.BACKGROUND_IMAGE.asset
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectCrop
        opacity: 1
    }

    HubBackgroundComponent {
        id: backgroundHost
        visible: mainWindow.uiScreen === Config.UIScreen.HomeScreen
                 || mainWindow.uiScreen === Config.UIScreen.ConnectionErrorScreen
    }

    Item {
        id: viewItem
        objectName: "viewItem"
        anchors.fill: parent
    }

    // Made on the first ring: the media back end takes seconds to start.
    Loader {
        id: ringtoneLoader
        active: false
        sourceComponent: Audio {
            source: Assets.SOUND_RINGTONE
            loops: 1
            volume: mainWindow.volumeControl ? mainWindow.volumeControl.alertVolume / 100 : 1
        }
    }

    VirtualKeyboard {
        id: keyboard
    }

    // The text editor asks the canvas manager for the on-screen keyboard: slide its panel in.
    Connections {
        target: mainWindow.canvasManager
        ignoreUnknownSignals: true
        function onVirtualKeyboardRequested() { keyboard.forceToShow = true }
    }

    Shortcut {
        sequence: "Ctrl+Alt+Shift+o"
        context: Qt.ApplicationShortcut
        onActivated: mainWindow.showIPs()
    }

    FontLoader { source: Config.customFonts.montserratRegularFontFile }
    FontLoader { source: Config.customFonts.montserratLightFontFile }
    FontLoader { source: Config.customFonts.montserratSemiBoldFontFile }

    Component {
        id: errorMessageFactory
        HubErrorMessage {}
    }

    Component {
        id: connectionLostFactory
        HubInternetConnectionScreen {
            id: connectionLost
            buttonText: "OK"
            headerTextLabel: "We have lost connection with our servers"
            bodyTextLabel: "Your workspace has been auto saved and can be accessed when a connection can be re-established"
            onButtonClicked: mainWindow._onConnectionLostConfirmed()
            onHidden: {
                if (mainWindow.connectionLostScreen === connectionLost)
                    mainWindow.connectionLostScreen = null
                connectionLost.destroy()
            }
        }
    }

    Component {
        id: ipPanelFactory
        Rectangle {
            id: panel
            property var addresses: []
            z: 2000
            anchors.centerIn: parent
            width: parent.width / 2
            height: parent.height / 2
            color: "#ff0000"

            Column {
                anchors.centerIn: parent
                spacing: Units.dp(12)
                Repeater {
                    model: panel.addresses
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: "Montserrat"
                        font.pixelSize: Units.dp(24)
                    }
                }
            }

            HubButton {
                objectName: "ipPanelOkButton"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Units.dp(24)
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(150)
                height: Units.dp(48)
                textValue: "OK"
                onClicked: {
                    mainWindow.ipPanel = null
                    panel.destroy()
                }
            }
        }
    }
}
