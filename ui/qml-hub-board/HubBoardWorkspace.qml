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
    property var joinConfirmation: null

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

    // Another hub asks to join: refused when the workspace is gone or already holds two hubs.
    function _onJoinRequest(hubId, hubName) {
        if (!workspaceScreen || !connectionManager)
            return
        if (_boardState() === Config.boardScreenStates.error) {
            connectionManager.rejectJoinByNotActive(hubId)
            return
        }
        var workspaceId = canvasManager ? canvasManager.currentCanvasId : ""
        if (workspacesListControl && workspacesListControl.numHubConnectedToAWorkspace(workspaceId) >= 2) {
            connectionManager.rejectJoinByBusy(hubId)
            return
        }
        if (joinConfirmation)
            joinConfirmation.destroy()
        var prompt = factory.create(factory.files.confirmationRequestJoin, mainWindow.hubBoardComponent || holder,
                                    { hubId: hubId, hubName: hubName, z: 800 })
        if (!prompt) {
            // Nobody here can answer: the other hub is not left waiting.
            connectionManager.rejectJoinByUser(hubId)
            return
        }
        joinConfirmation = prompt
        var finish = function () {
            if (joinConfirmation === prompt)
                joinConfirmation = null
            prompt.destroy()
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
            holder.workspaceFinished()
        }
        function onInviteClicked() { holder.inviteClicked() }
    }

    Connections {
        target: holder.connectionManager
        ignoreUnknownSignals: true
        function onJoinRequest(hubId, hubName) { holder._onJoinRequest(hubId, hubName) }
        // Any cancellation closes the confirmation, whichever hub it names.
        function onJoinCanceled() {
            if (holder.joinConfirmation) {
                holder.joinConfirmation.destroy()
                holder.joinConfirmation = null
            }
        }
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
