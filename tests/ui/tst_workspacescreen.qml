import QtQuick 2.15
import QtTest 1.15

// The workspace screen with the shapes of a big board: the window keeps drawing while they get
// their drag areas.
Item {
    id: root
    width: 1920
    height: 1080
    // The main window's members that the screen and its top panel use.
    property var boardWorkspaceWindow: null
    readonly property Item contentItem: root
    property var exportToPDFDialog: null

    FakeConnectionManager { id: hcm }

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

    UiTestCase {
        id: testCase
        name: "WorkspaceScreen"
        when: windowShown

        function initTestCase() {
            testSupport.setContextValue("hubConnectionManager", hcm)
            testSupport.setContextValue("mainWindow", root)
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
