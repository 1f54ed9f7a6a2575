import QtQuick 2.15
import QtTest 1.15
import "qrc:/strings.js" as Strings

// The canvas container's board panel and board strip on a workspace: the page label, a board this
// hub has just added becoming the active one, the strip's current tile following the active
// board, the board dialogs that the strip and the panel open, and the pie menu over the document
// windows.
Item {
    id: root
    width: 1920
    height: 1080

    FakeConnectionManager { id: hcm }
    FakeWorkspace { id: workspace }

    UiTestCase {
        id: testCase
        name: "CanvasContainer"
        when: windowShown

        function initTestCase() {
            testSupport.setContextValue("hubConnectionManager", hcm)
        }

        function init() {
            callLog.clear()
            workspace.setBoards(["Board 1", "Board 2", "Board 3"])
            workspace.activeBoardNumber = 1
            CANVAS_MANAGER.currentCanvasId = "ws-1"
            CANVAS_MANAGER.locked = false
        }

        function boardNames(count) {
            var names = []
            for (var i = 1; i <= count; ++i)
                names.push("Board " + i)
            return names
        }

        function find(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function tap(item) {
            var point = item.mapToItem(root, item.width / 2, item.height / 2)
            var touch = touchEvent(root)
            touch.press(0, root, point.x, point.y).commit()
            touch.release(0, root, point.x, point.y).commit()
        }

        function openStrip(container) {
            var list = container.boardList
            tap(find(container.boardPanel, "showHideBoards"))
            tryCompare(list, "y", list.yOpened)
            tryCompare(list.strip, "count", workspace.numberOfBoards + 1)
            return list
        }

        // Whether the strip shows the whole tile at this 1-based position.
        function tileInView(list, position) {
            var cell = list.strip.itemAtIndex(position - 1)
            if (!cell)
                return false
            var left = cell.x - list.strip.contentX
            return left >= 0 && left + cell.width <= list.strip.width
        }

        // The current tile's rename, duplicate or delete icon.
        function tapIcon(container, name) {
            var list = openStrip(container)
            var current = list.strip.itemAtIndex(workspace.activeBoardNumber - 1)
            verify(current !== null)
            tap(find(current, name))
        }

        function createContainer(properties) {
            var component = Qt.createComponent("qrc:/qml-hub-board/CanvasContainer.qml")
            compare(component.status, Component.Ready, component.errorString())
            var container = createTemporaryObject(component, root, properties)
            verify(container !== null)
            verify(container.boardPanel !== null)
            return container
        }

        function label(container) {
            var found = findChild(container.boardPanel, "paginationLabel")
            verify(found !== null)
            return found.text
        }

        // A document window in use lies just below the pie menu: moved over the menu, the menu
        // stays on top and takes the press; the other windows lie below the one in use.
        function test_pieMenuAboveTheDocumentWindows() {
            var container = createContainer({ workspaceModel: workspace })
            var host = container.documentHost
            verify(host !== null)
            host.windowPageSource = "qrc:/fakes/board/FakeDocumentPage.qml"
            var toolbar = container.canvasToolbar
            var first = host.openWindow({ fileUid: "u-1", url: "https://service.test/f/u-1", name: "One.pdf", mimeType: "pdf" })
            var second = host.openWindow({ fileUid: "u-2", url: "https://service.test/f/u-2", name: "Two.pdf", mimeType: "pdf" })
            verify(first !== null && second !== null)
            first.focusOnDocument()
            compare(first.parent, toolbar.parent, "the windows lie beside the toolbar")
            verify(first.z < toolbar.z, "the window in use lies below the toolbar")
            verify(first.z > second.z, "and above the other windows")
            verify(second.z >= 0)
            // The window in use dragged over the pie menu: the menu is what lies on top there and
            // takes the press.
            var centre = toolbar.mapToItem(container, toolbar.width / 2, toolbar.height / 2)
            first.x = centre.x - first.width / 2
            first.y = centre.y - first.height / 2
            var presses = signalSpyFor(first, "focusOnDocument")
            mouseClick(container, centre.x, centre.y)
            compare(presses.count, 0, "the press reached the window, not the pie menu")
            mouseClick(container, first.x + 20, first.y + first.height - 20)
            compare(presses.count, 1, "beside the menu the window takes the press")
            // The document panel still lies over the menu.
            verify(host.z > toolbar.z)
        }

        function test_pageLabel() {
            var container = createContainer({ workspaceModel: workspace })
            compare(label(container), "Board 1 of 3")
            workspace.activeBoardNumber = 3
            compare(label(container), "Board 3 of 3")
            workspace.setBoards(["Board 1", "Board 2", "Board 3", "Board 4"])
            compare(label(container), "Board 3 of 4")
            container.workspaceModel = null
            compare(label(container), Strings.LABEL_BOARDS)
        }

        // The controller reports the board it made for this hub with its position; the
        // workspace's boards already hold it by then.
        function test_addedBoardOpens_data() {
            return [
                { tag: "last", position: 4, expected: 4 },
                { tag: "between", position: 2, expected: 2 },
                { tag: "no such board", position: 9, expected: 1 },
                { tag: "no position", position: -1, expected: 1 },
            ]
        }

        function test_addedBoardOpens(data) {
            createContainer({ workspaceModel: workspace })
            workspace.setBoards(["Board 1", "Board 2", "Board 3", "Board 4"])
            hcm.boardCreatedSuccesfully(data.position)
            compare(workspace.activeBoardNumber, data.expected)
        }

        // The strip takes presses only while the panel does: not while a board's items load (until
        // the load ends, however it ends), nor while the canvas is locked.
        function test_stripFollowsThePanel_data() {
            return [
                { tag: "items loading, finished", start: function () { CANVAS_MANAGER.progressBarStart(true) },
                  end: function () { CANVAS_MANAGER.progressBarFinished() } },
                { tag: "items loading, cancelled", start: function () { CANVAS_MANAGER.progressBarStart(true) },
                  end: function () { CANVAS_MANAGER.progressBarCanceled() } },
                { tag: "items loading, failed", start: function () { CANVAS_MANAGER.progressBarStart(true) },
                  end: function () { CANVAS_MANAGER.progressBarFail() } },
                { tag: "canvas locked", start: function () { CANVAS_MANAGER.locked = true },
                  end: function () { CANVAS_MANAGER.locked = false } },
            ]
        }

        function test_stripFollowsThePanel(data) {
            var container = createContainer({ workspaceModel: workspace })
            var list = openStrip(container)
            data.start()
            compare(container.boardPanel.enabled, false)
            compare(list.enabled, false, "the strip is off with the panel")
            tap(find(list.strip.itemAtIndex(1), "tile"))
            compare(workspace.activeBoardNumber, 1, "a tile pressed meanwhile selects nothing")
            data.end()
            compare(container.boardPanel.enabled, true)
            compare(list.enabled, true, "and on again with it")
            tap(find(list.strip.itemAtIndex(1), "tile"))
            compare(workspace.activeBoardNumber, 2)
        }

        // The tiles know this hub: its own bubble is orange, the other hubs' green.
        function test_ownBubbleOnTheTiles() {
            var container = createContainer({ workspaceModel: workspace })
            var list = openStrip(container)
            var presences = find(list.strip.itemAtIndex(0), "tilePresences")
            compare(presences.myHubId, hubServiceManager.hubId)
            // The hubs on the board as the workspace gives them: this hub, then another.
            presences.model = [{ hubId: hubServiceManager.hubId, hubName: "Boardroom 3" }, { hubId: "7654321", hubName: "Lab" }]
            tryVerify(function () { return presences.itemAtIndex(1) !== null }, 2000, "both bubbles drawn")
            var colours = [0, 1].map(function (index) { return find(presences.itemAtIndex(index), "presenceBubble").color })
            verify(Qt.colorEqual(colours[0], "#f5a623"), "this hub's bubble: " + colours[0])
            verify(Qt.colorEqual(colours[1], "#0cc59b"), "another hub's bubble: " + colours[1])
        }

        // The strip's current tile is the active board's, and the strip opens where it is.
        function test_stripFollowsTheActiveBoard_data() {
            return [
                { tag: "ten boards, the ninth active", boards: 10, active: 9 },
                { tag: "ten boards, the last active", boards: 10, active: 10 },
                { tag: "three boards, the second active", boards: 3, active: 2 },
            ]
        }

        function test_stripFollowsTheActiveBoard(data) {
            workspace.setBoards(boardNames(data.boards))
            workspace.activeBoardNumber = data.active
            var container = createContainer({ workspaceModel: workspace })
            compare(container.boardList.currentIndex, data.active - 1)
            var list = openStrip(container)
            tryVerify(function () { return tileInView(list, data.active) }, 2000, "the active board's tile is in view")
            workspace.activeBoardNumber = 1
            compare(list.currentIndex, 0)
            tryVerify(function () { return tileInView(list, 1) })
        }

        // A board dropped at a new place: the workspace's order and the service's both change,
        // and the strip stays at the drop while the active board's number moves with the order.
        function test_droppedBoardKeepsTheStripThere() {
            workspace.setBoards(boardNames(5))
            var container = createContainer({ workspaceModel: workspace })
            var list = openStrip(container)
            list.changeBoardPosition("b3", "Board 3", 1)
            compare(callLog.lastArguments("workspace.changeBoardPosition"), ["b3", 1])
            compare(callLog.lastArguments("hubConnectionManager.updateBoard"), ["ws-1", "b3", "Board 3", 1])
            compare(workspace.activeBoardNumber, 2, "the active board moved one place on")
            compare(list.currentIndex, 0, "the strip stays at the dropped tile")
            workspace.activeBoardNumber = 4
            compare(list.currentIndex, 3, "the next change follows the active board again")
        }

        // The add-board dialog from the strip's add tile, the panel's Add board and the current
        // tile's duplicate icon: its tab and the board preselected for a copy.
        function test_addDialogPreselection_data() {
            return [
                { tag: "strip add tile: the last board", from: "addTile", active: 2, tab: 0, board: 4 },
                { tag: "panel add board: the active board", from: "panelAdd", active: 2, tab: 0, board: 1 },
                { tag: "duplicate icon: the current board", from: "duplicateIcon", active: 3, tab: 1, board: 2 },
            ]
        }

        function test_addDialogPreselection(data) {
            workspace.setBoards(boardNames(5))
            workspace.activeBoardNumber = data.active
            var container = createContainer({ workspaceModel: workspace })
            if (data.from === "addTile") {
                var list = openStrip(container)
                list.strip.positionViewAtEnd()
                tap(find(list.strip.itemAtIndex(list.strip.count - 1), "tile"))
            } else if (data.from === "panelAdd") {
                tap(find(container.boardPanel, "addBoard"))
            } else {
                tapIcon(container, data.from)
            }
            var dialog = container.boardDialogs.addDialog
            verify(dialog !== null, "the add-board dialog is open")
            compare(dialog.tabBarIndex, data.tab)
            compare(dialog.currentBoard, data.board)
            compare(find(dialog, "duplicateBoardContent").selectedBoardName, "Board " + (data.board + 1))
            tap(find(find(dialog, data.tab === 0 ? "newBoardContent" : "duplicateBoardContent"), "cancelButton"))
            tryVerify(function () { return container.boardDialogs.addDialog === null })
        }

        // The current tile's icons reach the rename and delete dialogs and through them the hub
        // controller; Cancel sends nothing. A rename sends the board's position as it is at Save,
        // so that a move by another hub while the dialog is open is never undone.
        function test_currentTileIcons_data() {
            return [
                { tag: "rename, saved", icon: "renameIcon", dialog: "renameDialog", name: " Ideas ",
                  button: "saveButton", call: "updateBoard", args: ["ws-1", "b2", "Ideas", 2] },
                { tag: "rename, saved after another hub moved the board", icon: "renameIcon", dialog: "renameDialog",
                  name: "Ideas", movedTo: 3, button: "saveButton", call: "updateBoard", args: ["ws-1", "b2", "Ideas", 3] },
                { tag: "rename, cancelled", icon: "renameIcon", dialog: "renameDialog", name: "Ideas",
                  button: "cancelButton", call: "updateBoard", args: null },
                { tag: "delete, confirmed", icon: "deleteIcon", dialog: "deleteDialog",
                  button: "deleteButton", call: "deleteBoard", args: ["ws-1", "b2"] },
                { tag: "delete, cancelled", icon: "deleteIcon", dialog: "deleteDialog",
                  button: "cancelButton", call: "deleteBoard", args: null },
            ]
        }

        function test_currentTileIcons(data) {
            workspace.activeBoardNumber = 2
            var container = createContainer({ workspaceModel: workspace })
            tapIcon(container, data.icon)
            var dialog = container.boardDialogs[data.dialog]
            verify(dialog !== null, data.dialog + " is open")
            if (data.dialog === "renameDialog") {
                compare(dialog.field.text, "Board 2")
                dialog.field.input.forceActiveFocus()
                dialog.field.input.selectAll()
                keyClick(Qt.Key_Delete)
                for (var i = 0; i < data.name.length; ++i)
                    keyClick(data.name.charAt(i))
                if (data.movedTo)
                    workspace.changeBoardPosition("b2", data.movedTo)
            } else {
                compare(find(dialog, "messageText").text, Strings.TEXT_WANT_DELETE.arg("Board 2"))
            }
            tap(find(dialog, data.button))
            compare(callLog.count("hubConnectionManager." + data.call), data.args ? 1 : 0)
            if (data.args)
                compare(callLog.lastArguments("hubConnectionManager." + data.call), data.args)
            if (data.dialog === "renameDialog" && data.args) {
                verify(container.boardDialogs.renameDialog !== null, "the rename dialog waits for the answer")
                hcm.boardUpdated("ws-1", {})
            }
            tryVerify(function () { return container.boardDialogs[data.dialog] === null }, 2000, "the dialog is gone")
        }

        // The last board offers no delete.
        function test_lastBoardHasNoDeleteDialog() {
            workspace.setBoards(["Only"])
            var container = createContainer({ workspaceModel: workspace })
            tapIcon(container, "deleteIcon")
            compare(container.boardDialogs.deleteDialog, null)
            compare(container.boardDialogs.openDelete(workspace.activeBoard), null)
        }

        // A board the service keeps: a message for the workspace shown here, nothing for another.
        function test_boardCannotBeDeleted() {
            var container = createContainer({ workspaceModel: workspace })
            hcm.boardCannotBeDeleted("ws-other", "b2")
            compare(container.boardDialogs.cannotDeleteMessage, null)
            hcm.boardCannotBeDeleted("ws-1", "b2")
            var message = container.boardDialogs.cannotDeleteMessage
            verify(message !== null)
            compare(find(message, "titleText").text, Strings.TEXT_DELETE_ERROR)
            compare(find(message, "messageText").text, Strings.TEXT_DELETE_ERROR_USED)
            verify(!find(message, "deleteButton").visible)
            compare(find(message, "cancelButton").textValue, Strings.BUTTON_OK)
            tap(find(message, "cancelButton"))
            tryVerify(function () { return container.boardDialogs.cannotDeleteMessage === null })
        }
    }
}
