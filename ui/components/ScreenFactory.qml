import QtQml 2.15
import "qrc:/config-hub-screens.js" as Screens

// Makes the screens that a host reaches by resource file. A file this build does not have gives
// null, and the log says so once per file; a file that is there but does not load is a fault and
// is logged every time. Components are made in the host's context, so the screens see the main
// window as their creators do.
QtObject {
    // Resource files of the screens that the hosts (home, board, workspace screen, settings)
    // reach but other parts of the interface provide.
    readonly property var files: ({
        incomingCall: "qrc:/HubIncomingCall.qml",
        incomingInvite: "qrc:/HubIncomingInvite.qml",
        joinWorkspace: "qrc:/HubJoinWorkspace.qml",
        confirmationRequestJoin: "qrc:/HubConfirmationRequestJoin.qml",
        boardCall: "qrc:/qml-hub-board/HubBoardCall.qml",
        boardPanel: "qrc:/qml-hub-board/HubBoardPanel.qml",
        boardList: "qrc:/qml-hub-board/HubBoardList.qml",
        addBoard: "qrc:/qml-hub-board-elements/HubAddBoardModal.qml",
        renameBoard: "qrc:/qml-hub-board-elements/HubRenameBoardModal.qml",
        deleteBoard: "qrc:/qml-hub-board-elements/HubDeleteBoardModal.qml",
        connectedHubsMenu: "qrc:/ConnectedHubsMenu.qml",
        workspaceSave: "qrc:/qml-hub-workspaces/HubWorkspaceSave.qml",
        documentPanel: "qrc:/qml-document-panel/DocumentPanel.qml",
        documentHost: "qrc:/qml-document-panel/DocumentHost.qml",
        uploadingDocumentAlert: "qrc:/qml-document-panel/UploadingDocumentModalAlert.qml",
        topPanel: "qrc:/qml-hub-toppanel/HubTopPanel.qml",
        manageMedia: "qrc:/qml-hub-manage/HubManageMedia.qml"
    })

    function component(url) {
        var made = Qt.createComponent(url)
        if (made.status === Component.Ready)
            return made
        var error = made.errorString()
        if (error.indexOf("No such file or directory") >= 0) {
            if (Screens.firstMiss(url))
                console.info("Screen", url, "is not in this build; its host shows nothing for it")
        } else {
            console.warn("Cannot load", url, error.trim())
        }
        return null
    }

    function create(url, parent, properties) {
        var made = component(url)
        if (!made)
            return null
        var object = made.createObject(parent, properties || {})
        if (!object)
            console.warn("Cannot create", url, made.errorString())
        return object
    }
}
