import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/qml-hub-board"

// The board host: what waits for the open workspace to close (open another, make a new one,
// join one), and when nothing runs any more, a new workspace only while it can be made.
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
