import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// The board dialogs of the open workspace and their answers: add or copy a board, rename one,
// delete one, and the message when the service keeps a board it was asked to delete. The board
// strip, the board panel and the workspace screen's board menu open them; each lies over
// dialogParent and is destroyed when it is done.
Item {
    id: dialogs

    property var workspaceModel: null
    property Item dialogParent: null
    property var addDialog: null
    property var renameDialog: null
    property var deleteDialog: null
    property var cannotDeleteMessage: null

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property int newBoardTab: 0
    readonly property int duplicateBoardTab: 1

    // The add-board dialog on a tab, with the board at a 1-based position preselected on its
    // duplicate tab; a position below 1 preselects the last board.
    function openAdd(tab, position) {
        if (addDialog || !workspaceModel || !connectionManager)
            return null
        var workspace = workspaceModel
        var preselected = position >= 1 ? position : workspace.numberOfBoards
        var dialog = _create(factory.files.addBoard, {
            availableBoards: workspace.boardNames(),
            currentBoard: Math.max(0, Math.min(preselected, workspace.numberOfBoards) - 1),
            tabBarIndex: tab
        })
        if (!dialog)
            return null
        addDialog = dialog
        dialog.addBoard.connect(function (name) { dialogs.connectionManager.addBoard(workspace.uuid, name) })
        dialog.duplicateBoard.connect(function (sourceName, newName) {
            var source = workspace.getBoardByName(sourceName)
            if (source)
                dialogs.connectionManager.duplicateBoard(workspace.uuid, source.uuid, newName)
        })
        dialog.closed.connect(function () {
            if (dialogs.addDialog === dialog)
                dialogs.addDialog = null
        })
        return dialog
    }

    // The rename dialog for a board ({uuid, name, position} or the board itself).
    function openRename(board) {
        if (renameDialog || !board || !workspaceModel || !connectionManager)
            return null
        var workspace = workspaceModel
        var target = { uuid: String(board.uuid), name: String(board.name), position: board.position }
        var dialog = _create(factory.files.renameBoard, { boardModel: target, workspaceModel: workspace })
        if (!dialog)
            return null
        renameDialog = dialog
        // The board's position as it is at Save, not as it was when the dialog opened: had another
        // hub moved the board meanwhile, the old one would move it back.
        dialog.savePressed.connect(function (name) {
            var current = workspace.hasBoard(target.uuid) ? workspace.getBoardById(target.uuid) : null
            var position = current ? current.position : target.position
            dialogs.connectionManager.updateBoard(workspace.uuid, target.uuid, name, position)
        })
        dialog.closed.connect(function () {
            if (dialogs.renameDialog === dialog)
                dialogs.renameDialog = null
        })
        return dialog
    }

    // Asks before a board is deleted; the last board of a workspace is never offered.
    function openDelete(board) {
        if (deleteDialog || !board || !workspaceModel || !connectionManager || workspaceModel.numberOfBoards <= 1)
            return null
        var workspace = workspaceModel
        var dialog = _create(factory.files.deleteBoard, { boardName: String(board.name), boardId: String(board.uuid) })
        if (!dialog)
            return null
        deleteDialog = dialog
        dialog.deletePressed.connect(function (boardId) {
            dialogs.connectionManager.deleteBoard(workspace.uuid, boardId)
            dialogs._dismiss(dialog)
        })
        dialog.cancelPressed.connect(function () { dialogs._dismiss(dialog) })
        return dialog
    }

    function _create(url, properties) {
        properties.z = 900
        return factory.create(url, dialogParent || dialogs, properties)
    }

    function _dismiss(dialog) {
        if (deleteDialog === dialog)
            deleteDialog = null
        if (cannotDeleteMessage === dialog)
            cannotDeleteMessage = null
        dialog.destroy()
    }

    function _showCannotDelete() {
        if (cannotDeleteMessage)
            return
        var message = _create(factory.files.deleteBoard, {
            showDeleteButton: false,
            titleText: qsTr(Strings.TEXT_DELETE_ERROR),
            messageText: qsTr(Strings.TEXT_DELETE_ERROR_USED),
            cancelButtonText: qsTr(Strings.BUTTON_OK)
        })
        if (!message)
            return
        cannotDeleteMessage = message
        message.cancelPressed.connect(function () { dialogs._dismiss(message) })
    }

    // Open dialogs go with their host.
    Component.onDestruction: {
        for (var dialog of [addDialog, renameDialog, deleteDialog, cannotDeleteMessage]) {
            if (dialog)
                dialog.destroy()
        }
    }

    ScreenFactory {
        id: factory
    }

    Connections {
        target: dialogs.connectionManager
        ignoreUnknownSignals: true
        // Only a board of the workspace shown here: the service kept it, typically because
        // another hub uses it.
        function onBoardCannotBeDeleted(workspaceId, boardId) {
            if (dialogs.workspaceModel && workspaceId === dialogs.workspaceModel.uuid)
                dialogs._showCannotDelete()
        }
    }
}
