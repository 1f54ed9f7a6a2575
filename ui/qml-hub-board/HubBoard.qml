import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/config-hub.js" as Config

// The board host: which workspace or call the hub is in, and in what order the open workspace is
// closed, saved and replaced. It keeps what is to happen once the open workspace has closed (open
// another, make a new one, join one), shows the loading overlay, hosts the call screens and a
// message box, asks before an unsaved workspace of this hub is replaced, and, once nothing runs
// any more and the home screen is off, starts a new workspace.
Item {
    id: board

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var networkControl: typeof NETWORK_CONTROL !== "undefined" ? NETWORK_CONTROL : null
    readonly property var webrtcConnection: typeof WEBRTC_CONNECTION !== "undefined" ? WEBRTC_CONNECTION : null
    readonly property var workspacesListControl: typeof WORKSPACES_LIST_CONTROL !== "undefined" ? WORKSPACES_LIST_CONTROL : null
    readonly property var documentList: typeof DOCUMENT_MODEL_LIST !== "undefined" ? DOCUMENT_MODEL_LIST : null
    readonly property bool homeScreenEnabled: typeof HOME_SCREEN !== "undefined" && !!HOME_SCREEN
    readonly property bool voipSupport: typeof VoIP_SUPPORT !== "undefined" && !!VoIP_SUPPORT
    readonly property bool documentsSupport: typeof DOCUMENTS_SUPPORT !== "undefined" && !!DOCUMENTS_SUPPORT
    readonly property var statusValues: mainWindow.statusValues

    readonly property bool inWorkspace: connectionManager !== null
                                        && connectionManager.workspaceStatus === statusValues.WORKSPACE_STATUS_OPEN
    readonly property bool openingWS: connectionManager !== null
                                      && connectionManager.workspaceStatus === statusValues.WORKSPACE_STATUS_OPENING
    readonly property bool inCall: connectionManager !== null
                                   && connectionManager.callStatus === statusValues.CALL_STATUS_CONNECTED
    readonly property bool waitingCall: connectionManager !== null
                                        && (connectionManager.callStatus === statusValues.CALL_STATUS_CALLING
                                            || connectionManager.callStatus === statusValues.CALL_STATUS_CONNECTING)
    // The user is preparing an outgoing call.
    property bool isCalling: false
    property bool showErrorMessage: false
    // A workspace screen is being built; its whiteboard's surface clears it.
    property bool loadingWS: false
    // Once the open workspace has closed: open wsId / make or join a workspace.
    property bool forceOpenWS: false
    property bool forceCreateWS: false
    property var wsId: undefined
    readonly property bool running: inWorkspace || inCall || showErrorMessage || isCalling || loadingWS || openingWS

    property var callHost: null
    property var messageBox: null
    property var savePrompt: null
    property var uploadAlert: null
    readonly property alias boardWorkspace: boardWorkspace
    readonly property alias loadingOverlay: loadingOverlay

    signal inviteClicked()

    // Without id: a new workspace. With an id: show that workspace now when no canvas is open (the
    // path after workspaceOpen and workspaceJoined), else join it once the open one has closed.
    function loadWorkspace(workspaceId) {
        wsId = workspaceId
        if (canvasManager && canvasManager.isThereCanvas()) {
            forceCreateWS = true
            saveOrClose()
            return
        }
        loadingWS = true
        boardWorkspace.loadBoardWorkspaceComponent(workspaceId)
    }

    function openWorkspace(workspaceId) {
        wsId = workspaceId
        if (canvasManager && canvasManager.isThereCanvas()) {
            forceOpenWS = true
            saveOrClose()
            return
        }
        if (connectionManager)
            connectionManager.openWorkspace(workspaceId)
    }

    // The open workspace has closed: what was waiting for it goes on.
    function continueOpening() {
        if (forceCreateWS) {
            forceCreateWS = false
            if (wsId) {
                // The controller joins only from this status.
                connectionManager.workspaceStatus = statusValues.WORKSPACE_STATUS_REQUESTING
                connectionManager.joinWorkspace(wsId)
            } else if (canvasManager) {
                canvasManager.createWhiteboard(qsTr(Strings.DEFAULT_WS_NAME))
            }
        } else if (forceOpenWS) {
            forceOpenWS = false
            openWorkspace(wsId)
        }
    }

    // An unsaved workspace of this hub is offered for saving; any other is closed at once.
    function saveOrClose() {
        if (!canvasManager)
            return
        var ownDraft = canvasManager.isDraft() && serviceManager !== null
                       && canvasManager.currentCanvasOwnerId === serviceManager.hubId
        if (ownDraft && _showSavePrompt())
            return
        _closeOpenWorkspace()
    }

    function _closeOpenWorkspace() {
        var id = canvasManager.currentCanvasId
        if (connectionManager)
            connectionManager.closeWorkspace(id)
        canvasManager.closeCanvas(id)
    }

    function _showSavePrompt() {
        if (savePrompt)
            return true
        var uuid = canvasManager.currentCanvasId
        var title = canvasManager.currentCanvasName
        var prompt = factory.create(factory.files.workspaceSave, mainWindow.hubBoardComponent || board,
                                    { uuid: uuid, title: title, z: 700 })
        if (!prompt)
            return false
        savePrompt = prompt
        mainWindow.hubBoardComponent.boardScreenState = Config.boardScreenStates.saveWorkspace
        prompt.deleteButtonClicked.connect(function () {
            _closeOpenWorkspace()
            if (workspacesListControl)
                workspacesListControl.removeWorkspace(uuid)
        })
        prompt.saveButtonClicked.connect(function (name) {
            _closeOpenWorkspace()
            if (workspacesListControl) {
                if (name !== title)
                    workspacesListControl.updateWorkspace(uuid, name, "")
                workspacesListControl.saveWorkspace(uuid)
            }
        })
        prompt.backButtonClicked.connect(function () {
            loadingWS = false
            forceCreateWS = false
            forceOpenWS = false
            mainWindow.openingWS = false
        })
        prompt.hidden.connect(function () {
            if (savePrompt === prompt)
                savePrompt = null
            prompt.destroy()
        })
        if (typeof prompt.show === "function")
            prompt.show()
        return true
    }

    // "Back to home" (with the upload check) and the lost connection (without).
    function closeSession(checkUploads) {
        if (checkUploads && documentsSupport && documentList && documentList.uploadCounter > 0) {
            if (uploadAlert)
                return
            var alert = factory.create(factory.files.uploadingDocumentAlert, mainWindow.contentItem, { z: 700 })
            if (alert) {
                uploadAlert = alert
                alert.leaveSession.connect(function () { _closeSessionNow() })
                return
            }
        }
        _closeSessionNow()
    }

    function _closeSessionNow() {
        if (inCall && connectionManager) {
            connectionManager.closeCall()
            if (voipSupport && webrtcConnection)
                webrtcConnection.stopLocalCamera()
        }
        if (inWorkspace)
            saveOrClose()
        checkFinishedSession()
    }

    // Nothing runs any more: back to the home state, and without the home screen a new workspace,
    // when the hub can make one. The connection-error screen waits for its sign-in instead.
    function checkFinishedSession() {
        if (running || mainWindow.uiScreen === Config.UIScreen.ConnectionErrorScreen)
            return
        mainWindow.uiScreen = Config.UIScreen.HomeScreen
        if (mainWindow.hubHomeScreenComponent)
            mainWindow.hubHomeScreenComponent.screenState = Config.screenStates.initial
        if (!homeScreenEnabled && networkControl && networkControl.isOnline && connectionManager
                && connectionManager.isConnectedToXMPPServers() && canvasManager)
            canvasManager.createWhiteboard(qsTr(Strings.DEFAULT_WS_NAME))
    }

    // A message with an "OK" button, or without one closing by itself after 2 s. Texts are shown
    // as they are, never as markup.
    function showMessage(text, withTimeout) {
        if (messageBox)
            messageBox.destroy()
        showErrorMessage = true
        var holder = inWorkspace && boardWorkspace.workspaceScreen ? boardWorkspace.workspaceScreen : board
        var message = messageFactory.createObject(holder, {
            textValue: text,
            buttonTextValue: qsTr(Strings.BUTTON_OK),
            timeoutClose: withTimeout ? 2 : 0,
            z: 900
        })
        messageBox = message
        message.hidden.connect(function () {
            if (messageBox !== message)
                return
            messageBox = null
            message.destroy()
            showErrorMessage = false
            checkFinishedSession()
        })
        message.show()
    }

    function _onCallEnded() {
        isCalling = false
        checkFinishedSession()
    }

    anchors.fill: parent
    visible: running
    enabled: running

    Component.onCompleted: {
        callHost = factory.create(factory.files.boardCall, board)
        if (callHost) {
            callHost.callFinished.connect(_onCallEnded)
            callHost.newCallCanceled.connect(_onCallEnded)
        }
    }

    ScreenFactory {
        id: factory
    }

    HubBoardWorkspace {
        id: boardWorkspace
        anchors.fill: parent
        board: board
        onInviteClicked: board.inviteClicked()
        onWorkspaceFinished: {
            if (!board.loadingWS && !board.forceOpenWS && !board.forceCreateWS)
                board.checkFinishedSession()
        }
    }

    // The loading overlay lies in the main window's view container, under the board host.
    HubSplashLoading {
        id: loadingOverlay
        objectName: "boardLoadingOverlay"
        parent: mainWindow.viewContainer
        visible: board.loadingWS || board.openingWS
        spinning: visible
        color: Qt.rgba(0x18 / 255, 0x18 / 255, 0x1c / 255, 0.85)
        text: board.forceCreateWS ? "Creating a Workspace..." : "Loading Workspace"
    }

    Connections {
        target: board.connectionManager
        ignoreUnknownSignals: true
        function onWorkspaceClosed() { board.continueOpening() }
        function onLeaveWorkspaceError() { board.continueOpening() }
        function onServicesConnectionError() {
            board.loadingWS = false
            board.forceOpenWS = false
            board.forceCreateWS = false
            board.isCalling = false
            if (board.canvasManager)
                board.canvasManager.closeCanvas(board.canvasManager.currentCanvasId)
        }
    }

    // A new workspace that could not be made: say so; confirming tries again when nothing runs.
    Connections {
        target: board.canvasManager
        ignoreUnknownSignals: true
        function onWhiteboardCreateError() {
            if (board.running && !board.loadingWS)
                return
            board.loadingWS = false
            board.showMessage(qsTr(Strings.TEXT_ERROR_CREATING_WS), false)
        }
    }

    Component {
        id: messageFactory
        HubErrorMessage {
            objectName: "boardMessage"
        }
    }
}
