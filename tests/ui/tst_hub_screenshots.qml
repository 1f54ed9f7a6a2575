import QtQuick 2.15
import QtTest 1.15
import TestSupport 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Pictures at 1920 x 1080 of every state of the request, invite and join, board and saved
// sessions screens, for a person to look at, under the build's test-screenshots folder.
Rectangle {
    id: root
    width: 1920
    height: 1080
    color: "#262a3b"

    FakeConnectionManager { id: hcm }
    FakeWorkspace { id: workspace }
    WorkspaceListStandIn { id: control }
    QtObject {
        id: openWorkspace
        property var activeWorkspace: workspace
    }
    QtObject {
        id: recentsControl
        function deleteEntry(index) {}
    }

    UiTestCase {
        id: testCase
        name: "HubScreenshots"
        when: windowShown

        property string folder: testSupport.screenshotFolder
        property var made: []

        function initTestCase() {
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
            testSupport.setContextValue("hubConnectionManager", hcm)
            testSupport.setContextValue("RECENTS_LIST_CONTROL", recentsControl)
            testSupport.setContextValue("WORKSPACES_LIST_CONTROL", control)
            testSupport.setContextValue("WORKSPACES_LIST_MODEL", control.model)
        }

        function init() {
            hcm.workspaceStatus = -1
            hcm.workspaceInviteStatus = -1
            var recents = []
            for (var i = 0; i < 5; ++i)
                recents.push({ hubName: ["Boardroom 2", "Lab", "Studio A", "Reception", "Design room"][i], hubId: "70000" + (i + 1) })
            testSupport.setContextValue("RECENTS_LIST_MODEL", recents)
            workspace.activeBoardNumber = 2
            workspace.setBoards(["Kick-off", "Plan", "Risks", "Timeline", "Budget", "Notes"])
            control.clear()
            var names = ["Quarterly review", "Product roadmap", "Hiring plan", "Untitled workspace", "Design sprint", "Retro"]
            for (var n = 0; n < names.length; ++n)
                control.add({ uuid: "s" + n, title: names[n], ownerId: n % 2 ? "9999999" : "1234567", draft: n === 3,
                              creationTs: 1600000000000 + n * 86400000, lastModificationTs: 1650000000000 - n * 3600000,
                              hubs: n === 1 ? ["Lab"] : n === 4 ? ["Lab", "Studio A"] : [] })
        }

        function cleanup() {
            for (var i = 0; i < made.length; ++i)
                if (made[i])
                    made[i].destroy()
            made = []
            wait(50)
        }

        function create(url, properties) {
            var component = Qt.createComponent(url)
            compare(component.status, Component.Ready, component.errorString())
            var object = component.createObject(root, properties || {})
            verify(object !== null, url)
            made.push(object)
            return object
        }

        function shoot(name) {
            wait(300)
            waitForRendering(root, 3000)
            var image = grabImage(root)
            compare(image.width, 1920)
            compare(image.height, 1080)
            var path = folder + "/" + name + ".png"
            image.save(path)
            verify(testSupport.resourceExists(path), path)
            testSupport.announce("Screenshot: " + path)
        }

        function shown(item) {
            tryCompare(item, "opacity", 1)
            return item
        }

        function test_requests() {
            create("qrc:/HubIncomingInvite.qml", { hubName: "Boardroom 2", hubId: "7654321", workspaceId: "ws-2" })
            shoot("requests-1-invitation")
            cleanup()
            create("qrc:/HubConfirmationRequestJoin.qml", { hubName: "A meeting room with a long name", hubId: "7654321" })
            shoot("requests-2-join-confirmation")
        }

        function test_invite() {
            var screen = shown(create("qrc:/HubInviteScreen.qml"))
            shoot("invite-1-entry")
            screen.field.value = "1234567"
            findChild(screen, "inviteButton").clicked()
            shoot("invite-2-own-id")
            screen.expanded = true
            wait(900)
            shoot("invite-3-recents-expanded")
            hcm.workspaceInviteStatus = 1
            shoot("invite-4-inviting")
            hcm.workspaceInviteStatus = -1
            hcm.inviteHubIdNotExist("999999")
            tryCompare(screen.inviteErrorScreen, "opacity", 1)
            shoot("invite-5-unknown-id")
        }

        function test_join() {
            var screen = shown(create("qrc:/HubJoinWorkspace.qml"))
            screen.field.value = "7654321"
            shoot("join-1-entry")
            hcm.workspaceStatus = 1
            shoot("join-2-waiting")
            hcm.workspaceStatus = 2
            shoot("join-3-joining")
            hcm.workspaceStatus = -1
            hcm.joinRefused("Boardroom 2", 0)
            tryCompare(screen.joinErrorScreen, "opacity", 1)
            shoot("join-4-declined")
        }

        function test_connectedHubs() {
            // The open workspace, whose boards the panel names and offers.
            testSupport.setContextValue("WORKSPACES_LIST_CONTROL", openWorkspace)
            workspace.setBoards(["Plan", "Sketches", "Review"])
            create("qrc:/ConnectedHubsMenu.qml", { x: 800, y: 400, myHubId: "1234567", myActiveBoard: 1,
                                                   presences: [ { hubId: "7654321", hubName: "Boardroom 2", activeBoard: 1 },
                                                                { hubId: "5555555", hubName: "Lab", activeBoard: 3 } ] })
            shoot("workspace-connected-hubs")
            testSupport.setContextValue("WORKSPACES_LIST_CONTROL", control)
        }

        function test_boards() {
            var panel = create("qrc:/qml-hub-board/HubBoardPanel.qml", { x: 716, y: 1032, boardListVisible: true,
                                                                         leftBoardButtonEnabled: true, rightBoardButtonEnabled: true,
                                                                         boardsPaginationLabelText: "Board 2 of 6" })
            var list = create("qrc:/qml-hub-board/HubBoardList.qml", { x: 460, yClosed: 1080, yOpened: 852, workspaceModel: workspace,
                                                                      currentIndex: 1 })
            list.open()
            tryCompare(list, "y", 852)
            shoot("boards-1-strip")
            create("qrc:/qml-hub-board-elements/BoardSettingMenu.qml", { x: 300, y: 120, numberOfBoards: 6 })
            shoot("boards-2-menu")
            cleanup()
            var add = create("qrc:/qml-hub-board-elements/HubAddBoardModal.qml", { availableBoards: workspace.boardNames() })
            shoot("boards-3-add-new")
            findChild(add, "newBoardContent").field.text = "plan "
            shoot("boards-4-add-name-exists")
            add.tabBarIndex = 1
            add.currentBoard = 1
            shoot("boards-5-duplicate")
            hcm.boardNameExists()
            shoot("boards-6-name-refused")
            cleanup()
            var rename = create("qrc:/qml-hub-board-elements/HubRenameBoardModal.qml",
                                { boardModel: { uuid: "b2", name: "Plan", position: 2 }, workspaceModel: workspace })
            rename.field.text = "Risks"
            shoot("boards-7-rename-name-exists")
            cleanup()
            create("qrc:/qml-hub-board-elements/HubDeleteBoardModal.qml", { boardName: "Plan", boardId: "b2" })
            shoot("boards-8-delete")
            cleanup()
            create("qrc:/qml-hub-board-elements/HubDeleteBoardModal.qml", { showDeleteButton: false,
                   titleText: Strings.TEXT_DELETE_ERROR, messageText: Strings.TEXT_DELETE_ERROR_USED,
                   cancelButtonText: Strings.BUTTON_OK })
            shoot("boards-9-cannot-delete")
        }

        function test_workspaces() {
            var host = create("qrc:/qml-hub-workspaces/HubWorkspacesScreenComponent.qml")
            host.loadWorkspacesScreenComponent()
            var screen = host.workspacesScreen
            shoot("sessions-1-list")
            var card = null
            tryVerify(function () { card = findChild(screen.grid, "card_s0"); return card !== null })
            screen.toggleMenu(card)
            shoot("sessions-2-menu")
            findChild(screen.contextMenu, "renameEntry").clicked()
            shown(screen.dialog)
            shoot("sessions-3-rename")
            screen.dialog.hide()
            tryCompare(screen, "dialog", null)
            screen.toggleMenu(card)
            findChild(screen.contextMenu, "deleteEntry").clicked()
            shown(screen.dialog)
            shoot("sessions-4-delete")
            screen.dialog.hide()
            tryCompare(screen, "dialog", null)
            var other = findChild(screen.grid, "card_s1")
            screen.toggleMenu(other)
            findChild(screen.contextMenu, "leaveEntry").clicked()
            shown(screen.dialog)
            shoot("sessions-5-leave")
            screen.dialog.hide()
            tryCompare(screen, "dialog", null)
            screen.toggleMenu(other)
            findChild(screen.contextMenu, "duplicateEntry").clicked()
            shown(screen.dialog)
            shoot("sessions-6-duplicate")
            cleanup()
            control.clear()
            host = create("qrc:/qml-hub-workspaces/HubWorkspacesScreenComponent.qml")
            host.loadWorkspacesScreenComponent()
            shoot("sessions-7-empty")
            cleanup()
            var save = create("qrc:/qml-hub-workspaces/HubWorkspaceSave.qml", { uuid: "s3", title: "Untitled workspace" })
            save.show()
            shown(save)
            shoot("sessions-8-save-prompt")
        }
    }
}
