import QtQuick 2.15

// An open workspace as the board panel and dialogs see it: its boards ordered by position with
// the "Add board" entry (position -1) last, the active board, and the name look-ups.
QtObject {
    id: workspace

    property string uuid: "ws-1"
    property int activeBoardNumber: 1
    readonly property int numberOfBoards: boards.count - 1
    // The hubs in the workspace, as the sharing panel reads them.
    property var presencesToQml: []
    // Read again when the number changes, as the workspace's own is.
    readonly property var activeBoard: _boardAt(activeBoardNumber)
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

    function hasBoard(boardId) { return _rowOf(boardId) >= 0 }

    function getBoardByIndex(position) { return _boardAt(position) }

    function getBoardById(boardId) {
        var row = _rowOf(boardId)
        return row < 0 ? null : _boardAt(row + 1)
    }

    function _rowOf(boardId) {
        for (var i = 0; i < boards.count - 1; ++i) {
            if (boards.get(i).uuid === boardId)
                return i
        }
        return -1
    }

    function _boardAt(position) {
        if (position < 1 || position > boards.count - 1)
            return null
        var row = boards.get(position - 1)
        return { uuid: row.uuid, name: row.name, position: row.position, presencesToQml: row.presencesToQml }
    }

    function _renumber() {
        for (var i = 0; i < boards.count - 1; ++i)
            boards.setProperty(i, "position", i + 1)
    }

    // The workspace's own order changes at once; the active board keeps its number's board.
    function changeBoardPosition(boardId, position) {
        callLog.record("workspace.changeBoardPosition", [boardId, position])
        var from = _rowOf(boardId)
        if (from < 0 || position < 1 || position > numberOfBoards)
            return
        var active = activeBoard ? activeBoard.uuid : ""
        boards.move(from, position - 1, 1)
        _renumber()
        if (active !== "")
            activeBoardNumber = _rowOf(active) + 1
    }

    // A board deleted here or by another hub: the boards after it move up, and the active
    // number moves back when it was at or after the deleted board.
    function removeBoard(boardId) {
        var row = _rowOf(boardId)
        if (row < 0)
            return
        boards.remove(row)
        _renumber()
        if (activeBoardNumber >= row + 1)
            activeBoardNumber = Math.max(1, activeBoardNumber - 1)
    }
}
