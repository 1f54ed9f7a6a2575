import QtQuick 2.15
import "qrc:/config-hub.js" as Config

// The board host as the main window and the other screens know it (hubBoardComponent): it owns
// the board screen state and passes every request on to its HubBoard, made once.
Item {
    id: component

    property string boardScreenState: Config.boardScreenStates.unused
    property var board: null

    signal inviteClicked()
    signal loaded()

    function loadBoardComponent() {
        if (board)
            return
        board = boardFactory.createObject(component)
        mainWindow.boardWindow = component
        loaded()
    }

    function createWorkspace() {
        if (board)
            board.loadWorkspace(undefined)
    }

    function joinWorkspace(workspaceId) {
        if (board)
            board.loadWorkspace(workspaceId)
    }

    function openWorkspace(workspaceId) {
        if (board)
            board.openWorkspace(workspaceId)
    }

    function startNewCall() {
        if (board)
            board.isCalling = true
    }

    function closeSession(checkUploads) {
        if (board)
            board.closeSession(checkUploads)
    }

    // Whether a workspace is open on this hub.
    function inWorkspace() {
        return board !== null && board.inWorkspace
    }

    function _callHostValue(name) {
        return board !== null && board.callHost !== null && !!board.callHost[name]
    }

    function _setCallHostValue(name, value) {
        if (board && board.callHost)
            board.callHost[name] = value
    }

    function isMaximized() { return _callHostValue("maximized") }
    function isMinimized() { return _callHostValue("minimized") }
    function setMinimized(state) { _setCallHostValue("minimized", state) }
    function setMaximized(state) { _setCallHostValue("maximized", state) }
    function isForceHideCallView() { return _callHostValue("forceHiddenView") }
    function forceHideCallView(state) { _setCallHostValue("forceHiddenView", state) }

    anchors.fill: parent

    Component {
        id: boardFactory
        HubBoard {
            onInviteClicked: component.inviteClicked()
        }
    }
}
