import QtQuick 2.15
import QtTest 1.15
import Hub 1.0
import "qrc:/qml-hub-board"

// The workspace screen: the window keeps drawing while the shapes of a big board get their drag
// areas; the board menu opens the board dialogs; a deleted open board gives way to the active one;
// the connected-hubs label and panel; the board that could not be read; the minimized call.
Item {
    id: root
    width: 1920
    height: 1080
    // The main window's members that the screen and its top panel use.
    property var boardWorkspaceWindow: null
    readonly property Item contentItem: root
    property var exportToPDFDialog: null
    // The board host as the top panel's call button reads and restores the call window.
    property var hubBoardComponent: null

    FakeConnectionManager { id: hcm }
    FakeWorkspace { id: workspace }

    // The workspace list as the screen reads the open workspace from it.
    QtObject {
        id: listControl
        property var activeWorkspace: null
    }

    Component {
        id: containerComponent
        CanvasContainer {}
    }

    Component {
        id: shapeFactory
        Item {
            property int type: 2
            property int currentState: 0
            property bool createByUser: false
            width: 70
            height: 50
        }
    }

    Item {
        id: board
        property bool eraserMode: false
        property int currentShape: 0
        property bool touchMode: false
        property bool touchActions: true
        width: 3840
        height: 2160
    }

    QtObject {
        id: documentPanel
        property string state: "close"
    }
    QtObject {
        id: canvasWithPanel
        property var documentPanel: documentPanel
    }

    // The call host's minimized call, as the board host gives it.
    Component {
        id: boardHostComponent
        QtObject {
            property bool minimized: false
            function isMinimized() { return minimized }
            function setMinimized(state) { minimized = state }
        }
    }

    Component {
        id: boardPressComponent
        MouseArea {
            property int presses: 0
            anchors.fill: parent
            onPressed: ++presses
        }
    }

    UiTestCase {
        id: testCase
        name: "WorkspaceScreen"
        when: windowShown

        property var shownScreen: null

        function initTestCase() {
            testSupport.setContextValue("hubConnectionManager", hcm)
            testSupport.setContextValue("mainWindow", root)
            testSupport.setContextValue("WORKSPACES_LIST_CONTROL", listControl)
        }

        function init() {
            callLog.clear()
            root.hubBoardComponent = null
            hcm.callStatus = -1
            workspace.presencesToQml = []
            listControl.activeWorkspace = null
            workspace.setBoards(["Board 1", "Board 2", "Board 3"])
            workspace.activeBoardNumber = 1
            CANVAS_MANAGER.locked = false
        }

        // The container and its dialogs go before the screen, as when the screen closes a board.
        function cleanup() {
            if (shownScreen && shownScreen.canvas && shownScreen.canvas.destroy)
                shownScreen.canvas.destroy()
            shownScreen = null
            wait(0)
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

        // The screen on the workspace, with a canvas container as a shown board has.
        function workspaceScreen(active) {
            workspace.activeBoardNumber = active
            listControl.activeWorkspace = workspace
            var component = Qt.createComponent("qrc:/qml-hub-board/HubWorkspaceScreen.qml")
            compare(component.status, Component.Ready, component.errorString())
            var screen = createTemporaryObject(component, root, { workspaceId: "ws-1", width: root.width, height: root.height })
            verify(screen !== null)
            screen.canvas = containerComponent.createObject(find(screen, "canvasHolder"),
                                                  { workspaceModel: workspace, dialogParent: screen })
            verify(screen.canvas !== null)
            shownScreen = screen
            return screen
        }

        // The board menu's rename, duplicate and delete, each for the active board; each choice
        // closes the menu.
        function test_boardMenu_data() {
            return [
                { tag: "rename", item: "renameItem", dialog: "renameDialog" },
                { tag: "duplicate", item: "duplicateItem", dialog: "addDialog" },
                { tag: "delete", item: "deleteItem", dialog: "deleteDialog" },
            ]
        }

        function test_boardMenu(data) {
            var screen = workspaceScreen(2)
            var header = find(screen, "boardHeader")
            verify(header.visible)
            compare(find(header, "boardName").text, "Board 2")
            compare(find(header, "boardNumber").text, "Board 2 of 3")
            var menu = find(header, "boardSettingMenu")
            verify(!menu.visible)
            tap(find(header, "boardMenuButton"))
            verify(menu.visible)
            tap(find(menu, data.item))
            verify(!menu.visible, "the choice closes the menu")
            var dialog = screen.canvas.boardDialogs[data.dialog]
            verify(dialog !== null, data.dialog)
            compare(dialog.parent, screen, "over the workspace screen")
            if (data.dialog === "renameDialog") {
                compare(dialog.boardModel.uuid, "b2")
                compare(dialog.field.text, "Board 2")
            } else if (data.dialog === "addDialog") {
                compare(dialog.tabBarIndex, 1)
                compare(dialog.currentBoard, 1)
            } else {
                compare(dialog.boardId, "b2")
                tap(find(dialog, "deleteButton"))
                compare(callLog.lastArguments("hubConnectionManager.deleteBoard"), ["ws-1", "b2"])
            }
        }

        // The menu is not offered while the canvas is locked, and a press elsewhere closes it and
        // still reaches the board.
        function test_boardMenuLockAndPressElsewhere() {
            var screen = workspaceScreen(1)
            var header = find(screen, "boardHeader")
            var menu = find(header, "boardSettingMenu")
            CANVAS_MANAGER.locked = true
            tap(find(header, "boardMenuButton"))
            verify(!menu.visible, "locked: no menu")
            CANVAS_MANAGER.locked = false
            tap(find(header, "boardMenuButton"))
            verify(menu.visible)
            CANVAS_MANAGER.locked = true
            verify(!menu.visible, "a lock hides the open menu")
            CANVAS_MANAGER.locked = false
            tap(find(header, "boardMenuButton"))
            verify(menu.visible)
            var onBoard = createTemporaryObject(boardPressComponent, find(screen, "canvasHolder"))
            var touch = touchEvent(root)
            touch.press(0, root, 900, 500).commit()
            touch.release(0, root, 900, 500).commit()
            verify(!menu.visible)
            compare(onBoard.presses, 1, "the press went on to the board")
        }

        // A new active board is asked of the hub server once, although both its number and the
        // board itself announce it.
        function test_newActiveBoardOpensOnce() {
            var screen = workspaceScreen(1)
            workspace.activeBoardNumber = 2
            wait(0)
            compare(callLog.count("hubConnectionManager.openBoard"), 1)
            compare(callLog.lastArguments("hubConnectionManager.openBoard"), ["ws-1", "b2"])
            hcm.boardOpened("ws-1", "b2", {})
            compare(screen.openedBoard, "b2")
        }

        // The open board deleted, here or by another hub: the active board opens at once, with
        // no picture of the gone board and no close the hub server could not answer.
        function test_openBoardDeleted_data() {
            return [
                { tag: "the open board, active", active: 2, switchTo: 0, deleted: "b2", opened: "b1" },
                { tag: "the open board, while its close waits for the picture", active: 3, switchTo: 1, deleted: "b3", opened: "b1" },
                { tag: "another board", active: 2, switchTo: 0, deleted: "b3", opened: "" },
            ]
        }

        function test_openBoardDeleted(data) {
            var screen = workspaceScreen(data.active)
            var exports = []
            var container = screen.canvas
            screen.canvas = { target: { saveAsImage: function (size, board) { exports.push(board) } }, boardDialogs: container.boardDialogs }
            container.destroy()
            hcm.boardOpened("ws-1", "b" + data.active, {})
            compare(screen.openedBoard, "b" + data.active)
            callLog.clear()
            if (data.switchTo > 0) {
                workspace.activeBoardNumber = data.switchTo
                wait(0)
                compare(exports, ["b" + data.active], "the switch keeps the open board's picture first")
                verify(screen.closingBoard)
            }
            workspace.removeBoard(data.deleted)
            hcm.boardDeleted("ws-1", data.deleted)
            wait(0)
            screen._onExportedAsImage("", data.deleted)
            compare(callLog.count("hubConnectionManager.closeBoard"), 0)
            compare(callLog.count("hubConnectionManager.openBoard"), data.opened === "" ? 0 : 1)
            if (data.opened !== "") {
                compare(callLog.lastArguments("hubConnectionManager.openBoard"), ["ws-1", data.opened])
                verify(!screen.closingBoard)
                compare(screen.openedBoard, "")
                compare(exports.length, data.switchTo > 0 ? 1 : 0, "no picture of the deleted board")
            } else {
                compare(screen.openedBoard, "b" + data.active)
            }
        }

        // The open document panel lies over the top panel's buttons: its preview box takes the
        // same top right corner of the screen.
        function test_openDocumentPanelCoversTheTopPanel() {
            var component = Qt.createComponent("qrc:/qml-hub-board/HubWorkspaceScreen.qml")
            compare(component.status, Component.Ready, component.errorString())
            var screen = createTemporaryObject(component, root, { workspaceId: "ws-1", width: root.width, height: root.height })
            verify(screen !== null)
            verify(screen.topPanel !== null)
            screen.canvas = canvasWithPanel
            var share = findChild(screen.topPanel, "shareButton")
            verify(share !== null)
            var point = share.mapToItem(screen, share.width / 2, share.height / 2)
            // What lies on the board takes the press there while the panel is open.
            var onBoard = createTemporaryObject(boardPressComponent, findChild(screen, "canvasHolder"))
            documentPanel.state = "open"
            mouseClick(screen, point.x, point.y)
            compare(onBoard.presses, 1)
            verify(!screen.topPanel.showingMenu, "the share button was pressed through the open document panel")
            documentPanel.state = "close"
            mouseClick(screen, point.x, point.y)
            verify(screen.topPanel.showingMenu)
            compare(onBoard.presses, 1)
        }

        // The other hubs in the workspace: the label beside the board's name shows them; a tap
        // shows the panel with each hub's board, whose Go to opens that board and closes it.
        function test_connectedHubs_data() {
            return [
                { tag: "alone", hubs: [], label: false },
                { tag: "another hub on this board", hubs: [{ hubId: "7654321", hubName: "<b>Lab</b>", activeBoard: 2 }],
                  label: true, names: "<b>Lab</b>", board: "On this board", goTo: false },
                { tag: "another hub on another board", hubs: [{ hubId: "7654321", hubName: "Lab", activeBoard: 3 }],
                  label: true, names: "Lab", board: "On Board 3", goTo: true },
                // Its presence names no board (-1), or one this workspace no longer has.
                { tag: "another hub on no board", hubs: [{ hubId: "7654321", hubName: "Lab", activeBoard: -1 }],
                  label: true, names: "Lab", board: "On ", goTo: false },
                { tag: "another hub on a board that is gone", hubs: [{ hubId: "7654321", hubName: "Lab", activeBoard: 7 }],
                  label: true, names: "Lab", board: "On ", goTo: false },
            ]
        }

        function test_connectedHubs(data) {
            var screen = workspaceScreen(2)
            workspace.presencesToQml = [{ hubId: "1234567", hubName: "Boardroom 3", activeBoard: 2 }].concat(data.hubs)
            var label = find(screen, "connectedHubsLabel")
            var menu = screen.connectedHubsMenu
            verify(menu !== null, "the workspace screen makes the connected-hubs panel")
            compare(label.visible, data.label)
            verify(!menu.visible)
            if (!data.label)
                return
            compare(find(label, "connectedHubsNames").text, data.names)
            compare(find(label, "connectedHubsNames").textFormat, Text.PlainText)
            tap(label)
            verify(menu.visible, "a tap on the label shows the panel")
            verify(menu.y >= label.y + label.height, "under the label")
            verify(findChild(menu, "presence_1234567") === null || !findChild(menu, "presence_1234567").visible,
                   "this hub is not listed")
            var row = find(menu, "presence_7654321")
            verify(row.visible)
            compare(find(row, "presenceName").text, data.names)
            compare(find(row, "presenceBoard").text, data.board)
            var goTo = find(row, "gotoButton")
            compare(goTo.enabled, data.goTo)
            tap(goTo)
            if (data.goTo) {
                compare(workspace.activeBoardNumber, 3, "Go to opens the hub's board")
                verify(!menu.visible, "and closes the panel")
            } else {
                compare(workspace.activeBoardNumber, 2)
                verify(menu.visible)
                tap(label)
                verify(!menu.visible, "a second tap on the label closes the panel")
            }
        }

        // The panel goes with a press elsewhere, which still reaches the board, and with a lock,
        // under which the label takes no tap.
        function test_connectedHubsPressElsewhereAndLock() {
            var screen = workspaceScreen(1)
            workspace.presencesToQml = [{ hubId: "1234567", hubName: "Boardroom 3", activeBoard: 1 },
                                        { hubId: "7654321", hubName: "Lab", activeBoard: 2 }]
            var label = find(screen, "connectedHubsLabel")
            var menu = screen.connectedHubsMenu
            tap(label)
            verify(menu.visible)
            var onBoard = createTemporaryObject(boardPressComponent, find(screen, "canvasHolder"))
            var touch = touchEvent(root)
            touch.press(0, root, 900, 500).commit()
            touch.release(0, root, 900, 500).commit()
            verify(!menu.visible)
            compare(onBoard.presses, 1, "the press went on to the board")
            tap(label)
            verify(menu.visible)
            CANVAS_MANAGER.locked = true
            verify(!menu.visible, "a lock hides the panel")
            verify(!label.enabled)
            tap(label)
            verify(!menu.visible, "locked: no panel")
            CANVAS_MANAGER.locked = false
            verify(!menu.visible, "the panel does not come back by itself after the lock")
            tap(label)
            verify(menu.visible)
            // The other hub leaves: no label and no panel, also when it comes back.
            workspace.presencesToQml = [{ hubId: "1234567", hubName: "Boardroom 3", activeBoard: 1 }]
            verify(!label.visible)
            verify(!menu.visible)
            workspace.presencesToQml = [{ hubId: "1234567", hubName: "Boardroom 3", activeBoard: 1 },
                                        { hubId: "7654321", hubName: "Lab", activeBoard: 2 }]
            verify(label.visible)
            verify(!menu.visible)
        }

        // A board that could not be read: the message names the issue in its title and the code
        // in its text, and its OK starts a new workspace; a board read (200) shows nothing.
        function test_boardLoadError_data() {
            return [
                { tag: "server error", code: 500, text: "Problem when retrieving board. Error 0x0001f4" },
                { tag: "not in the service", code: 3, text: "Problem when retrieving board. Error 0x0003" },
                { tag: "read", code: 200 },
            ]
        }

        function test_boardLoadError(data) {
            var screen = workspaceScreen(1)
            CANVAS_MANAGER.whiteboardCreated(null, null, data.code)
            // The board's message box over the screen, by the text it says.
            var dialog = null
            for (var i = 0; i < screen.children.length; ++i) {
                var child = screen.children[i]
                if (child.message !== undefined && String(child.message).indexOf("Problem when retrieving board") === 0)
                    dialog = child
            }
            if (data.text === undefined) {
                verify(dialog === null || !dialog.visible)
                return
            }
            verify(dialog !== null && dialog.visible)
            var title = find(dialog, "title")
            verify(title.visible)
            compare(title.text, "There's been an issue while loading the board.")
            compare(title.textFormat, Text.PlainText)
            var message = find(dialog, "message")
            compare(message.text, data.text)
            verify(title.mapToItem(dialog, 0, 0).y + title.height <= message.mapToItem(dialog, 0, 0).y, "the title heads the text")
            callLog.clear()
            tap(find(dialog, "boardErrorOkButton"))
            // A new workspace, with the one whose board could not be read left at the hub server
            // after its canvas.
            compare(callLog.lastArguments("canvasManager.createWhiteboard"), ["Untitled workspace"])
            compare(callLog.lastArguments("hubConnectionManager.closeWorkspace"), ["ws-1"])
            var calls = callLog.entries
            verify(calls.indexOf("canvasManager.createWhiteboard") < calls.indexOf("hubConnectionManager.closeWorkspace"))
        }

        // Changes that could not be stored: the board's message box says so, the newest message in
        // its text; it goes by itself within seconds (the board is not held for long), or with its OK.
        function test_changesNotStored() {
            var screen = workspaceScreen(1)
            CANVAS_MANAGER.changesNotStored("The change to a rectangle could not be stored. The board shows what is saved.")
            var dialog = findChild(screen, "changesNotStoredDialog")
            verify(dialog !== null && dialog.visible)
            compare(find(dialog, "title").text, "Not saved")
            CANVAS_MANAGER.changesNotStored("2 changes (2 rectangles) could not be stored. The board shows what is saved.")
            compare(find(dialog, "message").text, "2 changes (2 rectangles) could not be stored. The board shows what is saved.")
            tryVerify(function () { return !dialog.visible }, 10000, "the message goes by itself")
            CANVAS_MANAGER.changesNotStored("The new picture could not be stored. The board shows what is saved.")
            verify(dialog.visible)
            tap(find(dialog, "changesNotStoredOkButton"))
            verify(!dialog.visible)
        }

        // A connected call whose window is minimized is offered back on the top panel; its
        // button restores the window and goes.
        function test_callOngoingRestoresTheMinimizedCall() {
            var boardHost = createTemporaryObject(boardHostComponent, root)
            root.hubBoardComponent = boardHost
            var screen = workspaceScreen(1)
            var button = find(screen.topPanel, "callOngoingButton")
            hcm.callStatus = ConnectionManager.CALL_STATUS_CONNECTED
            verify(!button.visible, "the call window is shown: nothing to restore")
            boardHost.minimized = true
            verify(button.visible)
            compare(button.textValue, "Call ongoing...")
            mouseClick(button)
            verify(!boardHost.minimized, "the press restores the call window")
            verify(!button.visible)
            boardHost.minimized = true
            hcm.callStatus = -1
            verify(!button.visible, "no call, no button")
        }

        // Shapes that went before their drag areas were made (a board switch takes the board's
        // shapes off the scene at once and deletes them a slice at a time) get none; the others do.
        function test_goneShapesGetNoDragArea() {
            var component = Qt.createComponent("qrc:/qml-hub-board/HubWorkspaceScreen.qml")
            compare(component.status, Component.Ready, component.errorString())
            var screen = createTemporaryObject(component, root, { workspaceId: "ws-1" })
            verify(screen !== null)
            screen.canvas = { target: board }
            var kept = [], disposed = [], deleted = []
            for (var i = 0; i < 30; ++i) {
                var shape = shapeFactory.createObject(board)
                screen._onItemCompleted(shape)
                if (i % 3 === 0)
                    kept.push(shape)
                else if (i % 3 === 1)
                    disposed.push(shape)
                else
                    deleted.push(shape)
            }
            for (i = 0; i < disposed.length; ++i)
                disposed[i].parent = null
            for (i = 0; i < deleted.length; ++i)
                deleted[i].destroy()
            wait(0)
            tryVerify(function () { return screen.pendingDragAreas.length === 0 }, 20000)
            for (i = 0; i < kept.length; ++i)
                compare(kept[i].children.length, 1, "a shape on the board has its drag area")
            for (i = 0; i < disposed.length; ++i)
                compare(disposed[i].children.length, 0, "a shape off the board has none")
            for (i = 0; i < kept.length; ++i)
                kept[i].destroy()
            for (i = 0; i < disposed.length; ++i)
                disposed[i].destroy()
        }

        function test_manyShapesLeaveFramesBetween() {
            var component = Qt.createComponent("qrc:/qml-hub-board/HubWorkspaceScreen.qml")
            compare(component.status, Component.Ready, component.errorString())
            var screen = createTemporaryObject(component, root, { workspaceId: "ws-1" })
            verify(screen !== null)
            screen.canvas = { target: board }
            var shapes = []
            for (var i = 0; i < 400; ++i)
                shapes.push(createTemporaryObject(shapeFactory, board))
            for (i = 0; i < shapes.length; ++i)
                screen._onItemCompleted(shapes[i])
            var made = function () {
                var count = 0
                for (var j = 0; j < shapes.length; ++j)
                    count += shapes[j].children.length
                return count
            }
            verify(made() < shapes.length, "the drag areas were all made before the next frame")
            tryVerify(function () { return made() === shapes.length }, 20000)
        }
    }
}
