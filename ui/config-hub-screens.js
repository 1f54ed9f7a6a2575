.pragma library

// Resource files of the screens that the hosts (home, board, workspace screen, settings) reach but
// other parts of the interface provide. A host shows nothing for one that this build lacks, and
// says so once in the log.
var files = Object.freeze({
    incomingCall: "qrc:/HubIncomingCall.qml",
    incomingInvite: "qrc:/HubIncomingInvite.qml",
    joinWorkspace: "qrc:/HubJoinWorkspace.qml",
    confirmationRequestJoin: "qrc:/HubConfirmationRequestJoin.qml",
    boardCall: "qrc:/qml-hub-board/HubBoardCall.qml",
    boardPanel: "qrc:/qml-hub-board/HubBoardPanel.qml",
    boardList: "qrc:/qml-hub-board/HubBoardList.qml",
    connectedHubsMenu: "qrc:/ConnectedHubsMenu.qml",
    workspaceSave: "qrc:/qml-hub-workspaces/HubWorkspaceSave.qml",
    documentPanel: "qrc:/qml-document-panel/DocumentPanel.qml",
    uploadingDocumentAlert: "qrc:/qml-document-panel/UploadingDocumentModalAlert.qml",
    topPanel: "qrc:/qml-hub-toppanel/HubTopPanel.qml",
    manageMedia: "qrc:/qml-hub-manage/HubManageMedia.qml"
})

var _reported = ({})

// True the first time a missing screen is reported in this process.
function firstMiss(url) {
    if (_reported[url])
        return false
    _reported[url] = true
    return true
}
