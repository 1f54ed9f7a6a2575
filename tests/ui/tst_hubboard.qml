import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/qml-hub-board"

// The board host: what waits for the open workspace to close (open another, make a new one,
// join one), and when nothing runs any more, a new workspace only while it can be made; other
// hubs' join requests, each answered, asked one at a time.
Item {
    id: root
    width: 1920
    height: 1080

    // What the host asks of the main window.
    Item {
        id: mainWindow
        property var statusValues: ({
            CALL_STATUS_NONE: -1, CALL_STATUS_CALLING: 1, CALL_STATUS_CONNECTING: 3, CALL_STATUS_CONNECTED: 4,
            WORKSPACE_STATUS_NONE: -1, WORKSPACE_STATUS_REQUESTING: 1, WORKSPACE_STATUS_OPENING: 4, WORKSPACE_STATUS_OPEN: 5
        })
        property string uiScreen: "CommunicationScreen"
        property bool openingWS: false
        property Item viewContainer: root
        property Item contentItem: root
        property var hubBoardComponent: boardHost
        property var hubHomeScreenComponent: homeHost
        property var inviteTimer: null
        property var boardWorkspaceWindow: null
    }

    Item {
        id: boardHost
        property string boardScreenState: "initial"
    }

    Item {
        id: homeHost
        property string screenState: "unused"
    }

    UiTestCase {
        name: "HubBoard"
        when: windowShown

        property var board: null

        function init() {
            NETWORK_CONTROL.isOnline = true
            hubConnectionManager.setXmppConnected(true)
            hubConnectionManager.workspaceStatus = -1
            hubConnectionManager.callStatus = -1
            CANVAS_MANAGER.currentCanvasId = ""
            CANVAS_MANAGER.draft = false
            mainWindow.uiScreen = "CommunicationScreen"
            board = createTemporaryObject(boardComponent, root)
            verify(board)
            callLog.clear()
        }

        function openCanvas(id) {
            CANVAS_MANAGER.currentCanvasId = id
            hubConnectionManager.workspaceStatus = 5
        }

        function test_newWorkspaceWithNothingOpen() {
            board.loadWorkspace(undefined)
            compare(callLog.count("canvasManager.createWhiteboard"), 1)
            compare(callLog.lastArguments("canvasManager.createWhiteboard"), ["Untitled workspace"])
            verify(board.loadingWS)
            verify(board.running)
            verify(board.loadingOverlay.visible)
        }

        // The open workspace closes first; what was asked for follows once it has closed (or
        // once its close failed, which goes on the same way).
        function test_waitsForTheOpenWorkspace_data() {
            return [
                { tag: "open another", call: "open", id: "ws-2", then: "hubConnectionManager.openWorkspace", closed: "workspaceClosed" },
                { tag: "open another, close failed", call: "open", id: "ws-2", then: "hubConnectionManager.openWorkspace", closed: "leaveWorkspaceError" },
                { tag: "join one", call: "load", id: "ws-3", then: "hubConnectionManager.joinWorkspace", closed: "workspaceClosed" },
                { tag: "make a new one", call: "load", id: undefined, then: "canvasManager.createWhiteboard", closed: "workspaceClosed" }
            ]
        }

        function test_waitsForTheOpenWorkspace(data) {
            openCanvas("ws-1")
            if (data.call === "open")
                board.openWorkspace(data.id)
            else
                board.loadWorkspace(data.id)
            compare(callLog.lastArguments("hubConnectionManager.closeWorkspace"), ["ws-1"])
            compare(callLog.lastArguments("canvasManager.closeCanvas"), ["ws-1"])
            compare(callLog.count(data.then), 0, "nothing before the close")

            CANVAS_MANAGER.currentCanvasId = ""
            hubConnectionManager.workspaceStatus = -1
            if (data.closed === "workspaceClosed")
                hubConnectionManager.workspaceClosed("ws-1")
            else
                hubConnectionManager.leaveWorkspaceError(500)
            compare(callLog.count(data.then), 1)
            if (data.id !== undefined)
                compare(callLog.lastArguments(data.then), [data.id])
            if (data.then === "hubConnectionManager.joinWorkspace")
                compare(hubConnectionManager.workspaceStatus, 1, "the controller joins from the requesting status")
            verify(!board.forceOpenWS)
            verify(!board.forceCreateWS)
        }

        // Nothing running: a new workspace when online and connected; otherwise only the home state.
        function test_finishedSession_data() {
            return [
                { tag: "online and connected", online: true, xmpp: true, created: 1 },
                { tag: "offline", online: false, xmpp: true, created: 0 },
                { tag: "XMPP not connected", online: true, xmpp: false, created: 0 }
            ]
        }

        function test_finishedSession(data) {
            NETWORK_CONTROL.isOnline = data.online
            hubConnectionManager.setXmppConnected(data.xmpp)
            board.checkFinishedSession()
            compare(callLog.count("canvasManager.createWhiteboard"), data.created)
            compare(mainWindow.uiScreen, "HomeScreen")
            compare(homeHost.screenState, "initial")
        }

        function test_runningSessionIsKept() {
            openCanvas("ws-1")
            board.checkFinishedSession()
            compare(callLog.count("canvasManager.createWhiteboard"), 0)
            compare(mainWindow.uiScreen, "CommunicationScreen")
        }

        function test_lostServiceConnection() {
            openCanvas("ws-1")
            board.forceOpenWS = true
            board.isCalling = true
            hubConnectionManager.servicesConnectionError()
            compare(callLog.lastArguments("canvasManager.closeCanvas"), ["ws-1"])
            verify(!board.forceOpenWS)
            verify(!board.isCalling)
            verify(!board.loadingWS)
        }

        // A closed board withdraws only an invitation that is still waiting for its answer.
        function test_closedBoardCancelsPendingInvitation_data() {
            return [
                { tag: "no invitation", status: -1, cancels: 0 },
                { tag: "looking the hub up", status: 0, cancels: 0 },
                { tag: "waiting for the answer", status: 1, cancels: 1 }
            ]
        }

        function test_closedBoardCancelsPendingInvitation(data) {
            var screen = createTemporaryObject(fakeWorkspaceScreen, root)
            board.boardWorkspace.workspaceScreen = screen
            hubConnectionManager.workspaceInviteStatus = data.status
            screen.whiteboardClosed()
            compare(callLog.count("hubConnectionManager.cancelInvite"), data.cancels)
            compare(board.boardWorkspace.workspaceScreen, null)
            hubConnectionManager.workspaceInviteStatus = -1
        }

        // ------------------------------------------------------------ join requests

        // The workspace screen up for ws-1, ready for join requests.
        function openWorkspaceScreen() {
            openCanvas("ws-1")
            var screen = createTemporaryObject(fakeWorkspaceScreen, root)
            board.boardWorkspace.workspaceScreen = screen
            WORKSPACES_LIST_CONTROL.hubsInWorkspace = 1
            callLog.clear()
            return screen
        }

        // The join prompts on the board host, once those on their way out have gone.
        function joinPrompts() {
            wait(0)
            var found = []
            for (var i = 0; i < boardHost.children.length; ++i) {
                var child = boardHost.children[i]
                if (child.connectionAccepted !== undefined && child.hubId !== undefined)
                    found.push(child)
            }
            return found
        }

        function promptedHubs() {
            return joinPrompts().map(function (prompt) { return prompt.hubId })
        }

        // What the host answered, in order ("rejectJoinByUser 1111111").
        function answers() {
            var names = ["acceptJoin", "rejectJoinByUser", "rejectJoinByBusy", "rejectJoinByNotActive"]
            return callLog.entries.filter(function (entry) {
                return names.some(function (name) { return entry === "hubConnectionManager." + name })
            })
        }

        function cleanup() {
            var prompts = joinPrompts()
            for (var i = 0; i < prompts.length; ++i)
                prompts[i].destroy()
            WORKSPACES_LIST_CONTROL.hubsInWorkspace = 1
        }

        // A second hub that asks while the first one's prompt is up waits for its turn: the first
        // prompt stays until it is answered, then the second is asked. Both hubs get an answer.
        function test_joinRequestsTakeTheirTurn() {
            openWorkspaceScreen()
            hubConnectionManager.joinRequest("1111111", "Alpha")
            compare(promptedHubs(), ["1111111"])
            hubConnectionManager.joinRequest("2222222", "Beta")
            compare(promptedHubs(), ["1111111"], "the first question stays up")
            compare(answers(), [], "nobody has been answered for the user")
            joinPrompts()[0].connectionRejected()
            compare(callLog.lastArguments("hubConnectionManager.rejectJoinByUser"), ["1111111"])
            compare(promptedHubs(), ["2222222"], "then the second hub is asked")
            joinPrompts()[0].connectionAccepted()
            compare(callLog.lastArguments("hubConnectionManager.acceptJoin"), ["2222222", "Beta", "ws-1"])
            compare(answers(), ["hubConnectionManager.rejectJoinByUser", "hubConnectionManager.acceptJoin"])
            compare(promptedHubs(), [])
        }

        // The same hub asking again is still its one request.
        function test_repeatedRequestIsAskedOnce() {
            openWorkspaceScreen()
            hubConnectionManager.joinRequest("1111111", "Alpha")
            hubConnectionManager.joinRequest("2222222", "Beta")
            hubConnectionManager.joinRequest("1111111", "Alpha")
            hubConnectionManager.joinRequest("2222222", "Beta")
            joinPrompts()[0].connectionRejected()
            joinPrompts()[0].connectionRejected()
            compare(promptedHubs(), [])
            compare(answers(), ["hubConnectionManager.rejectJoinByUser", "hubConnectionManager.rejectJoinByUser"])
        }

        function test_cancellationClosesOnlyItsOwnRequest_data() {
            return [
                { tag: "the hub asked withdraws", canceled: "1111111", shown: ["2222222"], then: [] },
                { tag: "the hub waiting withdraws", canceled: "2222222", shown: ["1111111"], then: [] },
                { tag: "a hub that asked nothing", canceled: "3333333", shown: ["1111111"], then: ["2222222"] }
            ]
        }

        function test_cancellationClosesOnlyItsOwnRequest(data) {
            openWorkspaceScreen()
            hubConnectionManager.joinRequest("1111111", "Alpha")
            hubConnectionManager.joinRequest("2222222", "Beta")
            hubConnectionManager.joinCanceled(data.canceled)
            compare(promptedHubs(), data.shown)
            compare(answers(), [], "a withdrawn request needs no answer")
            joinPrompts()[0].connectionRejected()
            compare(promptedHubs(), data.then)
        }

        // A request waiting for its turn is looked at when its turn comes: by then the workspace
        // may hold two hubs, or be gone.
        function test_waitingRequestCheckedInItsTurn_data() {
            return [
                { tag: "two hubs in the workspace by then", hubs: 2, state: "initial", answer: "rejectJoinByBusy" },
                { tag: "the workspace deleted by then", hubs: 1, state: "error", answer: "rejectJoinByNotActive" }
            ]
        }

        function test_waitingRequestCheckedInItsTurn(data) {
            openWorkspaceScreen()
            hubConnectionManager.joinRequest("1111111", "Alpha")
            hubConnectionManager.joinRequest("2222222", "Beta")
            WORKSPACES_LIST_CONTROL.hubsInWorkspace = data.hubs
            boardHost.boardScreenState = data.state
            joinPrompts()[0].connectionAccepted()
            compare(promptedHubs(), [])
            compare(callLog.lastArguments("hubConnectionManager." + data.answer), ["2222222"])
            boardHost.boardScreenState = "initial"
        }

        // The workspace screen goes with requests still open: every hub is told that there is no
        // session to join any more.
        function test_closedWorkspaceAnswersEveryRequest() {
            var screen = openWorkspaceScreen()
            hubConnectionManager.joinRequest("1111111", "Alpha")
            hubConnectionManager.joinRequest("2222222", "Beta")
            screen.whiteboardClosed()
            compare(promptedHubs(), [])
            compare(answers(), ["hubConnectionManager.rejectJoinByNotActive", "hubConnectionManager.rejectJoinByNotActive"])
            compare(callLog.lastArguments("hubConnectionManager.rejectJoinByNotActive"), ["2222222"])
        }

        // A message without a button closes by itself; then the host looks whether anything runs.
        function test_messageWithTimeout() {
            board.showMessage("Call <b>ended</b>", true)
            verify(board.showErrorMessage)
            verify(board.running)
            compare(board.messageBox.textFormat, Text.PlainText)
            tryCompare(board, "showErrorMessage", false, 5000)
            compare(callLog.count("canvasManager.createWhiteboard"), 1)
        }
    }

    Component {
        id: fakeWorkspaceScreen
        Item {
            signal whiteboardLoaded()
            signal whiteboardClosed()
            signal inviteClicked()
        }
    }

    Component {
        id: boardComponent
        HubBoard {
            anchors.fill: parent
        }
    }
}
