import QtQuick 2.15
import "qrc:/qml-hub-board"

// The board strip as the workspace screen hosts it: a drop answers with the workspace's own
// reordering and the hub controller's board update, and the current tile's icons and the add
// tile open the program's board dialogs, as the host of the strip does.
Item {
    id: host
    width: 1920
    height: 1080

    property alias list: strip
    property alias dialogs: dialogs

    // Centre of the current tile's icon ("renameIcon", "duplicateIcon", "deleteIcon"), or of the
    // add tile ("addBoardTile"), in the window.
    function iconCentre(name) {
        var cell = name === "addBoardTile" ? strip.strip.itemAtIndex(strip.strip.count - 1)
                                           : strip.strip.itemAtIndex(workspace.activeBoardNumber - 1)
        if (!cell)
            return Qt.point(-1, -1)
        return centreOf(cell, name === "addBoardTile" ? "tile" : name)
    }

    // Centre of the tile at this 1-based position, in the window.
    function tileCentre(position) {
        var cell = strip.strip.itemAtIndex(position - 1)
        if (!cell)
            return Qt.point(-1, -1)
        return cell.mapToItem(host, cell.width / 2 - 8, cell.height / 2)
    }

    // The add-board dialog as the workspace screen opens it, with the names the screen knows.
    function openAddDialog(names) {
        var component = Qt.createComponent("qrc:/qml-hub-board-elements/HubAddBoardModal.qml")
        var dialog = component.createObject(host, { availableBoards: names })
        dialog.addBoard.connect(function (name) { hubConnectionManager.addBoard(workspace.uuid, name) })
        return dialog
    }

    function centreOf(item, name) {
        var found = name === "" ? item : _find(item, name)
        return found ? found.mapToItem(host, found.width / 2, found.height / 2) : Qt.point(-1, -1)
    }

    function _find(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = _find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    HubBoardList {
        id: strip
        x: 460
        yClosed: 900
        yOpened: 700
        workspaceModel: workspace
        currentIndex: workspace.activeBoardNumber - 1
        onChangeBoardPosition: {
            workspace.changeBoardPosition(boardId, newPosition)
            hubConnectionManager.updateBoard(workspace.uuid, boardId, boardName, newPosition)
        }
        onAddBoard: dialogs.openAdd(dialogs.newBoardTab, boardPosition)
        onRenameBoard: dialogs.openRename(boardModel)
        onDuplicateBoard: dialogs.openAdd(dialogs.duplicateBoardTab, boardModel.position)
        onRemoveBoard: dialogs.openDelete(boardModel)
        Component.onCompleted: open()
    }

    HubBoardDialogs {
        id: dialogs
        workspaceModel: workspace
        dialogParent: host
    }
}
