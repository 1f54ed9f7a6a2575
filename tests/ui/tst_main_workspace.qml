import QtQuick 2.15
import QtTest 1.15

// Opening workspaces: the openingWS gating, the workspace-full message, forced joins,
// invitations accepted from the home screen, item loading and the bottom bar.
Item {
    MainWindowTestCase {
        name: "MainWorkspace"

        function init() {
            openMainWindow()
            signIn()
        }

        function test_newWorkspaceOpens() {
            CANVAS_MANAGER.canvasCreated("ws-1")
            compare(calls(), ["board.openWorkspace"])
            compare(callLog.lastArguments("board.openWorkspace"), ["ws-1"])
            verify(win.openingWS)
            hubConnectionManager.workspaceOpen("ws-1")
            compare(win.uiScreen, "CommunicationScreen")
            compare(callLog.lastArguments("board.joinWorkspace"), ["ws-1"])
            verify(!win.openingWS)
        }

        // Only this window's own requests load the workspace screen.
        function test_workspaceOpenWithoutRequest() {
            hubConnectionManager.workspaceOpen("ws-2")
            compare(win.uiScreen, "CommunicationScreen")
            compare(callLog.count("board.joinWorkspace"), 0)
        }

        function test_openingTheOpenWorkspaceOnlyClosesTheList() {
            CANVAS_MANAGER.currentCanvasId = "ws-open"
            var host = win.hubWorkspacesScreenComponent
            host.loadWorkspacesScreenComponent()
            verify(host.loaded)
            callLog.clear()
            var list = host.workspacesScreen
            host.openWorkspace("ws-open")
            verify(!host.loaded, "the list is left")
            compare(win.workspacesScreen, null)
            compare(callLog.count("board.openWorkspace"), 0)
            verify(!win.openingWS)
            win.hubWorkspacesScreenComponent.openWorkspace("ws-other")
            compare(callLog.lastArguments("board.openWorkspace"), ["ws-other"])
            verify(win.openingWS)
        }

        function test_openErrorEndsTheRequest() {
            CANVAS_MANAGER.canvasCreated("ws-1")
            hubConnectionManager.openWorkspaceError(404)
            verify(!win.openingWS)
            hubConnectionManager.workspaceOpen("ws-1")
            compare(callLog.count("board.joinWorkspace"), 0)
        }

        function test_workspaceOngoing_data() {
            return [ { tag: "own request", requested: true }, { tag: "no request", requested: false } ]
        }

        function test_workspaceOngoing(data) {
            if (data.requested)
                CANVAS_MANAGER.canvasCreated("ws-1")
            win.hubHomeScreenComponent.visible = false
            hubConnectionManager.workspaceOngoing("7654321")
            compare(callLog.count("home.forceJoinToWorkspace"), data.requested ? 1 : 0)
            compare(win.hubHomeScreenComponent.visible, data.requested)
            if (data.requested)
                compare(callLog.lastArguments("home.forceJoinToWorkspace"), ["7654321"])
            verify(!win.openingWS)
        }

        function test_workspaceFull() {
            var host = win.hubWorkspacesScreenComponent
            hubConnectionManager.workspaceFull("ws-1")
            compare(messagesIn(host).length, 0, "not for a request of another screen")
            win.hubWorkspacesScreenComponent.openWorkspace("ws-1")
            hubConnectionManager.workspaceFull("ws-1")
            verify(!win.openingWS)
            var messages = messagesIn(host)
            compare(messages.length, 1)
            var message = messages[0]
            compare(message.textValue, "Unfortunately you cannot open this workspace at the moment.<br>There are already two Hubs collaborating on this workspace. ")
            compare(message.buttonTextValue, "OK")
            verify(Qt.colorEqual(message.textColor, "#ffffff"))
            tryCompare(message, "enabled", true)
            mouseClick(findChild(message, "messageButton"))
            tryVerify(function () { return messagesIn(host).length === 0 }, 1000, "the message destroys itself when hidden")
        }

        function test_joinInvitedWorkspace() {
            win.hubHomeScreenComponent.joinToInvitedWorkspace("ws-invited")
            compare(calls(), ["board.joinWorkspace"])
            compare(callLog.lastArguments("board.joinWorkspace"), ["ws-invited"])
        }

        function test_itemsLoading_data() {
            return [ { tag: "canceled", end: "progressBarCanceled" }, { tag: "failed", end: "progressBarFail" },
                     { tag: "finished", end: "progressBarFinished" } ]
        }

        function test_itemsLoading(data) {
            CANVAS_MANAGER.progressBarStart(true)
            verify(win.loadingItems)
            CANVAS_MANAGER[data.end]()
            verify(!win.loadingItems)
        }

        function test_boardStateClosesTheActionMenu() {
            win.hubBoardComponent.boardScreenState = "settings"
            compare(calls(), ["bottomBar.setWorkspaceState"])
            compare(callLog.lastArguments("bottomBar.setWorkspaceState"), [false])
        }

        function test_bottomBarVisibility() {
            var bar = win.hubBottomBarComponent
            var home = win.hubHomeScreenComponent
            home.screenState = "initial"
            compare(bar.visibleBar, false, "the bare home screen has no bar")
            home.screenState = "updateAlert"
            compare(bar.visibleBar, true)
            home.screenState = "initial"
            win.hubWorkspacesScreenComponent.loadWorkspacesScreenComponent()
            compare(bar.visibleBar, true)
            win.hubWorkspacesScreenComponent.destroyWSSScreen()
            win.manageHubScreenComponent.loadManageScreenComponent()
            compare(bar.visibleBar, true)
            win.manageHubScreenComponent.loaded = false
            compare(bar.visibleBar, false)
            win.uiScreen = "CommunicationScreen"
            compare(bar.visibleBar, true)
            win.uiScreen = "ConnectionErrorScreen"
            compare(bar.visibleBar, true)
        }

        function test_backgroundFollowsTheScreen_data() {
            return [ { tag: "HomeScreen", visible: true }, { tag: "CommunicationScreen", visible: false },
                     { tag: "ConnectionErrorScreen", visible: true } ]
        }

        function test_backgroundFollowsTheScreen(data) {
            win.uiScreen = data.tag
            var host = null
            for (var i = 0; i < win.contentItem.children.length; ++i)
                if (win.contentItem.children[i].loadBackgroundComponent !== undefined)
                    host = win.contentItem.children[i]
            verify(host !== null)
            compare(host.visible, data.visible)
        }

        function test_bottomBarActions() {
            var bar = win.hubBottomBarComponent
            bar.newWorkspace()
            bar.workspaces()
            bar.backToHome()
            bar.settingsButtonClicked()
            compare(calls(), ["board.createWorkspace", "workspacesListControl.sortByLastModifiedTs", "board.closeSession",
                              "manage.loadManageScreenComponent"], "the list opens in its first order")
            verify(win.hubWorkspacesScreenComponent.loaded, "the list is shown")
            verify(win.workspacesScreen !== null)
            compare(callLog.lastArguments("board.closeSession"), [true])
            callLog.clear()
            win.manageHubScreenComponent.updateButtonClicked()
            compare(calls(), ["home.checkForUpdate"])
        }

        // The file choosers are made on their first use, once each.
        function test_fileDialogs() {
            compare(win.openImageDialog, null, "no chooser is made at start")
            compare(win.saveImageDialog, null)
            compare(win.exportToPDFDialog, null)
            var chooser = win.makeFileDialog("openImage")
            verify(chooser !== null)
            compare(win.openImageDialog, chooser)
            compare(win.makeFileDialog("openImage"), chooser, "a chooser is made once")
            compare(win.saveImageDialog, null)
            win.makeFileDialog("saveImage")
            win.makeFileDialog("exportToPDF")
            compare(win.makeFileDialog("somethingElse"), null)
            compare(win.openImageDialog.nameFilters, ["*.jpg", "*.png", "*.jpeg", "*.bmp", "*.gif", "*.tiff"])
            compare(win.openImageDialog.selectedNameFilter, "All (*.jpg *.png *.jpeg *.bmp *.gif *.tiff)")
            compare(win.openImageDialog.okButtonText, "OK")
            compare(win.saveImageDialog.nameFilters, ["*.png"])
            compare(win.saveImageDialog.selectedNameFilter, "Image files (*.png)")
            compare(win.exportToPDFDialog.nameFilters, ["*.pdf"])
            compare(win.exportToPDFDialog.selectedNameFilter, "Portable Document (*.pdf)")
        }
    }
}
