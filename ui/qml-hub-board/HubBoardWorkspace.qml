import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/config-hub.js" as Config

// Makes and destroys the workspace screen of the board host, and answers other hubs that ask to
// join the open workspace.
Item {
    id: holder

    property var board: null
    property var workspaceScreen: null
    // The join request on screen, and those waiting behind it ({ hubId, hubName }), oldest first.
    property var joinConfirmation: null
    property var waitingJoinRequests: []

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var workspacesListControl: typeof WORKSPACES_LIST_CONTROL !== "undefined" ? WORKSPACES_LIST_CONTROL : null

    signal workspaceFinished()
    signal inviteClicked()

    // Without id a new workspace is made (the screen follows once it is open); with one, its
    // screen is made now.
    function loadBoardWorkspaceComponent(workspaceId) {
        if (!workspaceId) {
            if (canvasManager)
                canvasManager.createWhiteboard(qsTr(Strings.DEFAULT_WS_NAME))
            return
        }
        if (workspaceScreen)
            workspaceScreen.destroy()
        workspaceScreen = screenFactory.createObject(holder, {
            hubName: serviceManager ? serviceManager.hubName : "",
            roomId: serviceManager ? serviceManager.hubId : "",
            workspaceId: workspaceId
        })
    }

    function _boardState() {
        return mainWindow.hubBoardComponent ? mainWindow.hubBoardComponent.boardScreenState : ""
    }

    function _setBoardState(state) {
        if (mainWindow.hubBoardComponent)
            mainWindow.hubBoardComponent.boardScreenState = state
    }

    // Another hub asks to join. Every request is answered: at once when there is no workspace to
    // join or it already holds two hubs, else by the user on a prompt. Prompts come one at a
    // time; a request that comes while one is up waits for its turn.
    function _onJoinRequest(hubId, hubName) {
        if (!connectionManager)
            return
        if (!workspaceScreen) {
            connectionManager.rejectJoinByNotActive(hubId)
            return
        }
        // The same hub asking again is still its one request.
        if (_joinRequestIndex(hubId) >= 0 || (joinConfirmation && joinConfirmation.hubId === hubId))
            return
        if (joinConfirmation) {
            Logger.info("HubBoardWorkspace.joinRequestWaits", hubId)
            waitingJoinRequests = waitingJoinRequests.concat([{ hubId: hubId, hubName: hubName }])
            return
        }
        _askJoin(hubId, hubName)
    }

    function _joinRequestIndex(hubId) {
        for (var i = 0; i < waitingJoinRequests.length; ++i) {
            if (waitingJoinRequests[i].hubId === hubId)
                return i
        }
        return -1
    }

    // Looked at when its turn comes, not when it came: the workspace may be gone, or full, by then.
    function _askJoin(hubId, hubName) {
        if (_boardState() === Config.boardScreenStates.error) {
            connectionManager.rejectJoinByNotActive(hubId)
            return
        }
        var workspaceId = canvasManager ? canvasManager.currentCanvasId : ""
        if (workspacesListControl && workspacesListControl.numHubConnectedToAWorkspace(workspaceId) >= 2) {
            connectionManager.rejectJoinByBusy(hubId)
            return
        }
        var prompt = factory.create(factory.files.confirmationRequestJoin, mainWindow.hubBoardComponent || holder,
                                    { hubId: hubId, hubName: hubName, z: 800 })
        if (!prompt) {
            // Nobody here can answer: the other hub is not left waiting.
            connectionManager.rejectJoinByUser(hubId)
            return
        }
        joinConfirmation = prompt
        var finish = function () {
            if (joinConfirmation !== prompt)
                return
            joinConfirmation = null
            prompt.destroy()
            _askNextJoin()
        }
        prompt.connectionAccepted.connect(function () {
            connectionManager.acceptJoin(hubId, hubName, canvasManager ? canvasManager.currentCanvasId : "")
            finish()
        })
        prompt.connectionRejected.connect(function () {
            connectionManager.rejectJoinByUser(hubId)
            finish()
        })
    }

    function _askNextJoin() {
        while (!joinConfirmation && waitingJoinRequests.length > 0 && connectionManager) {
            var next = waitingJoinRequests[0]
            waitingJoinRequests = waitingJoinRequests.slice(1)
            _askJoin(next.hubId, next.hubName)
        }
    }

    // Only the hub that asked can withdraw its request.
    function _onJoinCanceled(hubId) {
        if (joinConfirmation && joinConfirmation.hubId === hubId) {
            Logger.info("HubBoardWorkspace.joinRequestWithdrawn", hubId)
            var prompt = joinConfirmation
            joinConfirmation = null
            prompt.destroy()
            _askNextJoin()
            return
        }
        var index = _joinRequestIndex(hubId)
        if (index < 0)
            return
        Logger.info("HubBoardWorkspace.joinRequestWithdrawn", hubId)
        var waiting = waitingJoinRequests.slice()
        waiting.splice(index, 1)
        waitingJoinRequests = waiting
    }

    // The workspace screen has gone: no request still open can be granted any more.
    function _refuseOpenJoinRequests() {
        var open = waitingJoinRequests.slice()
        waitingJoinRequests = []
        if (joinConfirmation) {
            open.unshift({ hubId: joinConfirmation.hubId, hubName: joinConfirmation.hubName })
            joinConfirmation.destroy()
            joinConfirmation = null
        }
        if (!connectionManager)
            return
        for (var i = 0; i < open.length; ++i)
            connectionManager.rejectJoinByNotActive(open[i].hubId)
    }

    ScreenFactory {
        id: factory
    }

    Connections {
        target: holder.workspaceScreen
        ignoreUnknownSignals: true
        function onWhiteboardLoaded() {
            holder._setBoardState(Config.boardScreenStates.initial)
            if (holder.board)
                holder.board.forceOpenWS = false
        }
        function onWhiteboardClosed() {
            if (mainWindow.inviteTimer)
                mainWindow.inviteTimer.stop()
            // Only an invitation still waiting for its answer can be withdrawn.
            if (holder.connectionManager && holder.connectionManager.workspaceInviteStatus
                    === ConnectionManager.WORKSPACE_STATUS_INVITE_REQUESTING)
                holder.connectionManager.cancelInvite()
            var screen = holder.workspaceScreen
            holder.workspaceScreen = null
            screen.destroy()
            holder._refuseOpenJoinRequests()
            holder.workspaceFinished()
        }
        function onInviteClicked() { holder.inviteClicked() }
    }

    Connections {
        target: holder.connectionManager
        ignoreUnknownSignals: true
        function onJoinRequest(hubId, hubName) { holder._onJoinRequest(hubId, hubName) }
        function onJoinCanceled(hubId) { holder._onJoinCanceled(hubId) }
        function onCallRejected() {
            if (holder._boardState() === Config.boardScreenStates.calling)
                holder._setBoardState(Config.boardScreenStates.initial)
        }
    }

    Component {
        id: screenFactory
        HubWorkspaceScreen {
            visible: holder.board !== null && holder.board.inWorkspace && !holder.board.loadingWS
        }
    }
}
