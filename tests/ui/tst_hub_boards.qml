import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-board-elements/BoardNames.js" as BoardNames

// The board panel, the strip with its drag to reorder, and the board dialogs, driven by
// synthesised touch.
Item {
    id: root
    width: 1920
    height: 1080

    FakeConnectionManager { id: hcm }
    FakeWorkspace { id: workspace }

    UiTestCase {
        id: testCase
        name: "HubBoards"
        when: windowShown

        function initTestCase() {
            testSupport.setContextValue("hubConnectionManager", hcm)
        }

        function init() {
            callLog.clear()
            workspace.activeBoardNumber = 1
            workspace.setBoards(["Board 1", "Board 2", "Board 3", "Board 4", "Board 5"])
        }

        function create(url, properties) {
            var component = Qt.createComponent(url)
            compare(component.status, Component.Ready, component.errorString())
            var object = createTemporaryObject(component, root, properties || {})
            verify(object !== null, url)
            return object
        }

        function find(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function alive(item) {
            for (var i = 0; i < root.children.length; ++i) {
                if (root.children[i] === item)
                    return true
            }
            return false
        }

        function centre(item) {
            return item.mapToItem(root, item.width / 2, item.height / 2)
        }

        function tap(item) {
            var point = centre(item)
            var touch = touchEvent(root)
            touch.press(0, root, point.x, point.y).commit()
            touch.release(0, root, point.x, point.y).commit()
        }

        function typeInto(field, text) {
            field.input.forceActiveFocus()
            field.input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function openStrip() {
            var list = create("qrc:/qml-hub-board/HubBoardList.qml", { workspaceModel: workspace, x: 460, yClosed: 900, yOpened: 700 })
            list.open()
            tryCompare(list, "y", 700)
            tryCompare(list.strip, "count", 6)
            return list
        }

        function tile(list, position) {
            return find(list.strip.itemAtIndex(position < 0 ? list.strip.count - 1 : position - 1), "tile")
        }

        // Press-and-hold on a tile, then a drag in steps to the point, then release.
        function drag(list, from, to, releaseAt) {
            var start = centre(from)
            var touch = touchEvent(root)
            touch.press(0, root, start.x, start.y).commit()
            wait(1000)
            var steps = 12
            for (var i = 1; i <= steps; ++i) {
                touch.move(0, root, start.x + (to.x - start.x) * i / steps, start.y + (to.y - start.y) * i / steps).commit()
                wait(20)
            }
            if (releaseAt)
                releaseAt(touch)
            touch.release(0, root, to.x, to.y).commit()
        }

        // ------------------------------------------------------------ panel

        function test_panel() {
            var panel = create("qrc:/qml-hub-board/HubBoardPanel.qml", { y: 1032, x: 716 })
            compare(find(panel, "showHideLabel").text, Strings.LABEL_SHOW_BOARDS)
            compare(find(panel, "paginationLabel").text, Strings.LABEL_BOARDS)
            var show = signalSpyFor(panel, "showBoards")
            var hide = signalSpyFor(panel, "hideBoards")
            var previous = signalSpyFor(panel, "previousBoard")
            var next = signalSpyFor(panel, "nextBoard")
            var add = signalSpyFor(panel, "addBoard")
            tap(find(panel, "showHideBoards"))
            compare(show.count, 1)
            panel.boardListVisible = true
            compare(find(panel, "showHideLabel").text, Strings.LABEL_HIDE_BOARDS)
            tap(find(panel, "showHideBoards"))
            compare(hide.count, 1)
            tap(find(panel, "previousBoard"))
            tap(find(panel, "nextBoard"))
            compare(previous.count + next.count, 0, "disabled arrows ignore presses")
            panel.leftBoardButtonEnabled = true
            panel.rightBoardButtonEnabled = true
            panel.boardsPaginationLabelText = Strings.LABEL_BOARD_OF.arg(2).arg(5)
            compare(find(panel, "paginationLabel").text, "Board 2 of 5")
            tap(find(panel, "previousBoard"))
            tap(find(panel, "nextBoard"))
            compare([previous.count, next.count], [1, 1])
            tap(find(panel, "addBoard"))
            compare(add.count, 1)
        }

        // ------------------------------------------------------------ strip

        function test_stripPresses() {
            var list = openStrip()
            var selected = signalSpyFor(list, "boardSelected")
            var add = signalSpyFor(list, "addBoard")
            tap(tile(list, 1))
            compare(selected.count, 0, "the current tile does nothing")
            tap(tile(list, 3))
            compare(selected.count, 1)
            compare(selected.signalArguments[0][0], 3)
            compare(list.strip.itemAtIndex(5).objectName, "addBoardTile", "the add tile is last")
            list.strip.positionViewAtEnd()
            tap(tile(list, -1))
            compare(add.count, 1)
            compare(add.signalArguments[0][0], -1)
            compare(find(list.strip.itemAtIndex(1), "boardName").textFormat, Text.PlainText)
            list.close()
            tryCompare(list, "visible", false)
            compare(list.y, 900)
        }

        function test_dragThirdOntoFirst() {
            var list = openStrip()
            var moved = signalSpyFor(list, "changeBoardPosition")
            var third = tile(list, 3)
            drag(list, third, centre(tile(list, 1)), function () {
                verify(list.hasItemFloating, "the tile is lifted")
                compare(third.opacity, 0.8)
                compare(list.strip.itemAtIndex(0).objectName, "boardTile3", "it took the first place while dragged")
            })
            compare(moved.count, 1)
            compare(Array.prototype.slice.call(moved.signalArguments[0]), ["b3", "Board 3", 1])
            verify(!list.hasItemFloating)
            compare(list.strip.itemAtIndex(0).objectName, "boardTile1", "the order waits for the service's answer")
            compare(list.strip.itemAtIndex(2).objectName, "boardTile3")
        }

        function test_dropOnOwnPlaceAndAddTile() {
            var list = openStrip()
            var moved = signalSpyFor(list, "changeBoardPosition")
            var second = tile(list, 2)
            var place = centre(second)
            drag(list, second, Qt.point(place.x + 20, place.y))
            compare(moved.count, 0, "dropped on its own place")
            list.strip.positionViewAtEnd()
            var add = tile(list, -1)
            drag(list, add, centre(tile(list, 3)))
            compare(moved.count, 0, "the add tile cannot be dragged")
            verify(!list.hasItemFloating)
            // Nor can a tile take the add tile's place.
            drag(list, tile(list, 5), centre(tile(list, -1)))
            compare(moved.count, 0)
        }

        function test_cancelMoveEndsTheDrag() {
            var list = openStrip()
            var moved = signalSpyFor(list, "changeBoardPosition")
            drag(list, tile(list, 4), centre(tile(list, 2)), function () {
                verify(list.hasItemFloating)
                workspace.boards.cancelMove()
                verify(!list.hasItemFloating)
            })
            compare(moved.count, 0)
            compare(list.strip.itemAtIndex(3).objectName, "boardTile4")
        }

        function test_currentTileActions() {
            var list = openStrip()
            var rename = signalSpyFor(list, "renameBoard")
            var duplicate = signalSpyFor(list, "duplicateBoard")
            var remove = signalSpyFor(list, "removeBoard")
            var current = list.strip.itemAtIndex(0)
            tap(find(current, "renameIcon"))
            tap(find(current, "duplicateIcon"))
            tap(find(current, "deleteIcon"))
            compare([rename.count, duplicate.count, remove.count], [1, 1, 1])
            compare(rename.signalArguments[0][0].uuid, "b1")
            workspace.setBoards(["Only"])
            tryCompare(list.strip, "count", 2)
            tap(find(list.strip.itemAtIndex(0), "deleteIcon"))
            compare(remove.count, 1, "the last board cannot be deleted")
        }

        function test_settingMenu() {
            var menu = create("qrc:/qml-hub-board-elements/BoardSettingMenu.qml", { numberOfBoards: 1, x: 100, y: 100 })
            var deleted = signalSpyFor(menu, "deleteClicked")
            var renamed = signalSpyFor(menu, "renameClicked")
            var duplicated = signalSpyFor(menu, "duplicateClicked")
            tap(find(menu, "deleteItem"))
            compare(deleted.count, 0, "inert with one board")
            compare(find(menu, "deleteItem").opacity, 0.4)
            menu.numberOfBoards = 2
            tap(find(menu, "deleteItem"))
            tap(find(menu, "renameItem"))
            tap(find(menu, "duplicateItem"))
            compare([deleted.count, renamed.count, duplicated.count], [1, 1, 1])
        }

        // ------------------------------------------------------------ dialogs

        function test_nameProposals_data() {
            return [
                { tag: "new, free", names: ["A", "B"], source: "", expected: "New Board 3" },
                { tag: "new, taken", names: ["A", "B", "New Board 4"], source: "", expected: "New board 5" },
                { tag: "new, taken with blanks", names: [" New Board 2 "], source: "", expected: "New board 3" },
                { tag: "copy, free", names: ["Plan"], source: "Plan", expected: "Plan (copy)" },
                { tag: "copy, taken", names: ["Plan", "Plan (copy)"], source: "Plan", expected: "Plan (copy 1)" },
                { tag: "copy, twice taken", names: ["Plan", "Plan (copy)", "Plan (copy 1)"], source: "Plan", expected: "Plan (copy 2)" }
            ]
        }

        function test_nameProposals(data) {
            var proposal = data.source === "" ? BoardNames.newBoardProposal(data.names) : BoardNames.copyProposal(data.source, data.names)
            compare(proposal, data.expected)
        }

        function test_addDialog() {
            workspace.setBoards(["Plan", "Board 2", "New Board 4"])
            var modal = create("qrc:/qml-hub-board-elements/HubAddBoardModal.qml",
                               { availableBoards: workspace.boardNames(), currentBoard: 0 })
            var content = find(modal, "newBoardContent")
            compare(content.field.text, "New board 5")
            var add = find(content, "addButton")
            verify(add.enabled)
            var added = signalSpyFor(modal, "addBoard")
            typeInto(content.field, "  pLAN ")
            verify(content.textErrorMessageActivated, "another letter case and blanks still clash")
            compare(find(content.field, "errorText").text, Strings.TEXT_BOARD_ALREADY_EXIST)
            verify(!add.enabled)
            typeInto(content.field, "  Sketches ")
            verify(add.enabled)
            tap(add)
            compare(added.signalArguments[0][0], "Sketches")
            // The service refuses the name: the dialog stays, a message says why.
            hcm.boardNameExists()
            verify(alive(modal))
            var message = modal.nameRefusedMessage
            verify(message !== null)
            compare(find(message, "titleText").text, Strings.TEXT_NEW_BOARD)
            compare(find(message, "messageText").text, Strings.TEXT_BOARD_ALREADY_EXIST)
            verify(!find(message, "deleteButton").visible)
            tap(find(message, "cancelButton"))
            verify(alive(modal), "OK leaves the dialog open")
            hcm.boardCreated("ws-1", {})
            tryVerify(function () { return !alive(modal) })
        }

        function test_duplicateDialog() {
            workspace.setBoards(["Plan", "Plan (copy)", "Board 3"])
            var modal = create("qrc:/qml-hub-board-elements/HubAddBoardModal.qml",
                               { availableBoards: workspace.boardNames(), currentBoard: 0, tabBarIndex: 1 })
            var content = find(modal, "duplicateBoardContent")
            compare(content.selectedBoardName, "Plan")
            compare(content.copiedName, "Plan (copy 1)")
            content.combo.currentIndex = 2
            compare(content.copiedName, "Board 3 (copy)")
            var duplicated = signalSpyFor(modal, "duplicateBoard")
            typeInto(content.field, "PLAN (COPY)")
            verify(!find(content, "duplicateButton").enabled)
            typeInto(content.field, " Copy of three ")
            tap(find(content, "duplicateButton"))
            compare(Array.prototype.slice.call(duplicated.signalArguments[0]), ["Board 3", "Copy of three"])
            hcm.boardNameExists()
            compare(find(modal.nameRefusedMessage, "titleText").text, Strings.TEXT_DUPLICATE_BOARD)
            verify(alive(modal))
            tap(find(modal.nameRefusedMessage, "cancelButton"))
            tap(find(modal, "newTab"))
            compare(modal.tabBarIndex, 0)
            tap(find(find(modal, "newBoardContent"), "cancelButton"))
            tryVerify(function () { return !alive(modal) })
        }

        function test_renameDialog() {
            workspace.setBoards(["Plan", "Review"])
            var modal = create("qrc:/qml-hub-board-elements/HubRenameBoardModal.qml",
                               { boardModel: { uuid: "b1", name: "Plan", position: 1 }, workspaceModel: workspace })
            var save = find(modal, "saveButton")
            compare(modal.field.text, "Plan")
            verify(!save.enabled, "the same name cannot be saved")
            typeInto(modal.field, " Plan ")
            verify(!modal.textErrorMessageActivated)
            verify(!save.enabled, "nor the same name between blanks, which Save would trim")
            typeInto(modal.field, "PLAN")
            verify(!modal.textErrorMessageActivated, "its own name in another case is allowed")
            verify(save.enabled)
            typeInto(modal.field, "Review")
            verify(modal.textErrorMessageActivated)
            verify(!save.enabled)
            compare(save.opacity, 0.7)
            var saved = signalSpyFor(modal, "savePressed")
            typeInto(modal.field, " Ideas ")
            tap(save)
            compare(saved.signalArguments[0][0], "Ideas")
            hcm.boardNameExists()
            var message = modal.nameRefusedMessage
            compare(find(message, "titleText").text, Strings.TEXT_RENAME_BOARD)
            compare(find(message, "messageText").text, Strings.TEXT_RENAME_BOARD_EXPLANATION)
            verify(alive(modal), "a refused name keeps the dialog open")
            hcm.boardUpdated("ws-1", {})
            tryVerify(function () { return !alive(modal) })
        }

        function test_deleteDialog() {
            var name = "<img src=\"file:///etc/x.png\">Plan"
            var modal = create("qrc:/qml-hub-board-elements/HubDeleteBoardModal.qml", { boardName: name, boardId: "b1" })
            compare(find(modal, "titleText").text, Strings.TEXT_DELETE_BOARD)
            compare(find(modal, "messageText").text, "Are you sure you want to delete '" + name + "' board? This cannot be undone.")
            compare(find(modal, "messageText").textFormat, Text.PlainText)
            var deleted = signalSpyFor(modal, "deletePressed")
            tap(find(modal, "deleteButton"))
            compare(deleted.signalArguments[0][0], "b1")
        }

        function test_presences() {
            var list = create("qrc:/qml-hub-board-elements/HubBoardPresencesList.qml", {
                model: [ { hubId: "1", hubName: "Boardroom" }, { hubId: "2", hubName: "<b>Lab</b>" } ], myHubId: "1" })
            tryCompare(list, "count", 2)
            var labels = []
            for (var i = 0; i < 2; ++i) {
                var label = find(list.itemAtIndex(i), "presenceLabel")
                compare(label.textFormat, Text.PlainText)
                labels.push(label.text)
            }
            compare(labels, ["Boardroom (You)", "<b>Lab</b>"])
        }
    }
}
