import QtQuick 2.15
import "qrc:/qml-hub-board"

// The board strip as the workspace screen hosts it: a drop answers with the workspace's own
// reordering and the hub controller's board update, as the host of the strip does.
Item {
    id: host
    width: 1920
    height: 1080

    property alias list: strip

    // Centre of the tile at this 1-based position, in the window.
    function tileCentre(position) {
        var cell = strip.strip.itemAtIndex(position - 1)
        if (!cell)
            return Qt.point(-1, -1)
        return cell.mapToItem(host, cell.width / 2 - 8, cell.height / 2)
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
        Component.onCompleted: open()
    }
}
