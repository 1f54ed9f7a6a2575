import QtQuick 2.15

Item {
    id: host

    property string boardScreenState: "unused"

    signal inviteClicked()
    signal loaded()

    function openWorkspace(id) { callLog.record("board.openWorkspace", [id]) }
    function joinWorkspace(id) { callLog.record("board.joinWorkspace", [id]) }
    function createWorkspace() { callLog.record("board.createWorkspace") }
    function closeSession(checkUploads) { callLog.record("board.closeSession", [checkUploads]) }
    function inWorkspace() { return true }

    anchors.fill: parent
    Component.onCompleted: mainWindow.boardWindow = host
}
