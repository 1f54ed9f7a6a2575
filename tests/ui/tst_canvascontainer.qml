import QtQuick 2.15
import QtTest 1.15
import "qrc:/strings.js" as Strings

// The canvas container's board panel on a workspace: its page label, a board this hub has just
// added becoming the active one, and a board moved on the strip.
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

        // A tile dropped on another place moves the board in this hub's own list at once (the
        // service answers with the moved board alone) and asks the service to store the move.
        function test_droppedTileMovesTheBoard() {
            var container = createContainer({ workspaceModel: workspace })
            CANVAS_MANAGER.currentCanvasId = "ws-1"
            container.boardList.changeBoardPosition("b3", "Board 3", 1)
            compare(callLog.lastArguments("workspace.changeBoardPosition"), ["b3", 1])
            compare(callLog.lastArguments("hubConnectionManager.updateBoard"), ["ws-1", "b3", "Board 3", 1])
            verify(callLog.indexOf("workspace.changeBoardPosition") < callLog.indexOf("hubConnectionManager.updateBoard"))
        }
    }
}
