import QtQuick 2.15

// An open workspace as the board panel and dialogs see it: its boards ordered by position with
// the "Add board" entry (position -1) last, the active board, and the name look-ups.
QtObject {
    id: workspace

    property string uuid: "ws-1"
    property int activeBoardNumber: 1
    readonly property int numberOfBoards: boards.count - 1
    property ListModel boards: ListModel {
        signal cancelMove()
    }

    function setBoards(names) {
        boards.clear()
        for (var i = 0; i < names.length; ++i)
            boards.append({ uuid: "b" + (i + 1), name: names[i], description: "", thumbsnail: "", isActive: i === 0,
                            position: i + 1, presencesToQml: [], isPlaceholder: false })
        boards.append({ uuid: "", name: "", description: "", thumbsnail: "", isActive: false, position: -1,
                        presencesToQml: [], isPlaceholder: false })
    }

    function boardNames() {
        var names = []
        for (var i = 0; i < boards.count - 1; ++i)
            names.push(boards.get(i).name)
        return names
    }

    function existsBoardByName(name) { return boardNames().indexOf(name) >= 0 }

    function getBoardByName(name) {
        for (var i = 0; i < boards.count - 1; ++i) {
            if (boards.get(i).name === name)
                return { uuid: boards.get(i).uuid, name: name, position: boards.get(i).position }
        }
        return null
    }

    function changeBoardPosition(boardId, position) { callLog.record("workspace.changeBoardPosition", [boardId, position]) }
}
