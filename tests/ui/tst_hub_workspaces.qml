import QtQuick 2.15
import QtTest 1.15
import TestSupport 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings

// The saved sessions list over the program's own list and filter: search and sorts with this
// hub's and other hubs' drafts, delete versus leave, the dialogs' rules and the save prompt,
// driven by synthesised touch.
Item {
    id: root
    width: 1920
    height: 1080

    FakeConnectionManager { id: hcm }
    WorkspaceListStandIn { id: control }

    UiTestCase {
        id: testCase
        name: "HubWorkspaces"
        when: windowShown

        property var host: null

        function initTestCase() {
            control.callLog = callLog
            testSupport.setContextValue("hubConnectionManager", hcm)
            testSupport.setContextValue("WORKSPACES_LIST_CONTROL", control)
            testSupport.setContextValue("WORKSPACES_LIST_MODEL", control.model)
        }

        function init() {
            control.clear()
            control.add({ uuid: "s1", title: "Alpha plan", ownerId: "1234567", creationTs: 1000000, lastModificationTs: 5000000,
                          hubs: ["Boardroom 3"] })
            control.add({ uuid: "s2", title: "beta review", ownerId: "9999999", creationTs: 3000000, lastModificationTs: 2000000,
                          hubs: ["Lab", "<b>Studio</b>"] })
            control.add({ uuid: "s3", title: "Draft mine", ownerId: "1234567", draft: true, creationTs: 2000000,
                          lastModificationTs: 4000000 })
            control.add({ uuid: "s4", title: "Draft theirs", ownerId: "9999999", draft: true, creationTs: 4000000,
                          lastModificationTs: 6000000 })
            control.add({ uuid: "s5", title: "Gamma", ownerId: "1234567", ownerUserId: "another-user", creationTs: 500000,
                          lastModificationTs: 1000000 })
            CANVAS_MANAGER.currentCanvasId = ""
            hcm.workspaceStatus = -1
            callLog.clear()
        }

        function cleanup() {
            if (host) {
                host.destroy()
                host = null
            }
        }

        function openList() {
            var component = Qt.createComponent("qrc:/qml-hub-workspaces/HubWorkspacesScreenComponent.qml")
            compare(component.status, Component.Ready, component.errorString())
            host = component.createObject(root)
            host.loadWorkspacesScreenComponent()
            verify(host.loaded)
            var screen = host.workspacesScreen
            waitForRendering(screen)
            return screen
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

        function typeInto(input, text) {
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function card(screen, uuid) {
            var found = null
            tryVerify(function () { found = findChild(screen.grid, "card_" + uuid); return found !== null })
            return found
        }

        function menuEntry(screen, uuid, entry) {
            tap(card(screen, uuid).menuButton)
            verify(screen.contextMenu !== null)
            return findChild(screen.contextMenu, entry)
        }

        function shownDialog(screen) {
            verify(screen.dialog !== null)
            tryCompare(screen.dialog, "opacity", 1)
            return screen.dialog
        }

        function test_searchAndSorts() {
            // An order kept from an earlier visit gives way to the one the selector shows.
            control.sortByWorkspaceName()
            var screen = openList()
            compare(find(screen, "title").text, Strings.LABEL_WSS)
            compare(control.titles(), ["Alpha plan", "Draft mine", "beta review", "Gamma"],
                    "newest change first; another hub's draft never listed")
            compare(find(card(screen, "s3"), "cardTitle").text, "(Restored) Draft mine")
            verify(find(card(screen, "s3"), "stateOverlay").visible)
            compare(find(card(screen, "s1"), "cardTitle").text, "Alpha plan")
            var subtitle = find(card(screen, "s1"), "cardSubtitle").text
            verify(/^Modified, \d{4} [A-Z][a-z]{2} \d{2} - \d{1,2}:\d{2} (AM|PM)$/.test(subtitle), subtitle)

            tap(find(screen, "sortDateCreated"))
            compare(screen.state, "creationTs")
            compare(control.titles(), ["beta review", "Draft mine", "Alpha plan", "Gamma"])
            verify(/^Created, /.test(find(card(screen, "s1"), "cardSubtitle").text))
            tap(find(screen, "sortName"))
            compare(control.titles(), ["Alpha plan", "beta review", "Draft mine", "Gamma"], "names whatever their case")
            tap(find(screen, "sortLastModified"))
            compare(callLog.entries.filter(function (e) { return /sortBy/.test(e) }),
                    ["workspacesListControl.sortByWorkspaceName", "workspacesListControl.sortByLastModifiedTs",
                     "workspacesListControl.sortByCreatedTs", "workspacesListControl.sortByWorkspaceName",
                     "workspacesListControl.sortByLastModifiedTs"])

            var search = find(screen, "searchBar")
            typeInto(search.input, " plan ")
            compare(callLog.lastArguments("workspacesListControl.setFilterString"), ["plan"], "the text is trimmed")
            compare(control.titles(), ["Alpha plan"])
            typeInto(search.input, "restored")
            compare(control.titles(), ["Draft mine"], "own drafts are found by their mark")
            typeInto(search.input, "theirs")
            compare(control.titles(), [])
            // Back clears the search, which clears the filter, and leaves the list.
            tap(find(screen, "backButton"))
            compare(callLog.lastArguments("workspacesListControl.setFilterString"), [""])
            verify(!host.loaded)
        }

        function test_cards() {
            CANVAS_MANAGER.currentCanvasId = "s2"
            control.clear()
            control.add({ uuid: "s2", title: "beta review", ownerId: "9999999", isOpen: true, hubs: ["Lab", "<b>Studio</b>"] })
            control.add({ uuid: "s6", title: "Pair", ownerId: "9999999", hubs: ["Lab", "<b>Studio</b>"] })
            var screen = openList()
            compare(find(card(screen, "s2"), "cardSubtitle").text, Strings.LABEL_OPENED)
            verify(!find(card(screen, "s2"), "stateOverlay").visible, "an open session has no overlay")
            var pair = card(screen, "s6")
            verify(find(pair, "stateOverlay").visible)
            var names = findChild(pair, "connectedHub")
            compare(names.textFormat, Text.PlainText)
            var opened = signalSpyFor(host, "openWorkspace")
            tap(find(pair, "cardTitle"))
            compare(opened.count, 1)
            compare(opened.signalArguments[0][0], "s6")
            verify(!host.loaded, "choosing a session leaves the list")
        }

        function test_deleteVersusLeave_data() {
            return [
                { tag: "own session", uuid: "s1", entry: "deleteEntry", call: "removeWorkspace",
                  text: "Important: This will delete session 'Alpha plan' from all Workspaces. This action cannot be undone." },
                { tag: "another user of this hub", uuid: "s5", entry: "leaveEntry", call: "leaveWorkspace",
                  text: "This will remove 'Gamma' from this Workspace, only. Access to this session will remain for other connected Workspaces." },
                { tag: "another hub's session", uuid: "s2", entry: "leaveEntry", call: "leaveWorkspace",
                  text: "This will remove 'beta review' from this Workspace, only. Access to this session will remain for other connected Workspaces." }
            ]
        }

        function test_deleteVersusLeave(data) {
            var screen = openList()
            var entry = menuEntry(screen, data.uuid, data.entry)
            verify(entry !== null, data.entry + " offered")
            verify(findChild(screen.contextMenu, data.entry === "deleteEntry" ? "leaveEntry" : "deleteEntry") === null)
            tap(entry)
            compare(screen.contextMenu, null, "a choice closes the menu")
            var dialog = shownDialog(screen)
            compare(find(dialog, "dialogText").text, data.text)
            compare(find(dialog, "dialogText").textFormat, Text.PlainText)
            tap(find(dialog, "confirmButton"))
            compare(callLog.lastArguments("workspacesListControl." + data.call), [data.uuid])
            tryVerify(function () { return control.titles().indexOf(data.uuid) < 0 })
        }

        function test_menuClosesOnAPressElsewhere() {
            var screen = openList()
            tap(card(screen, "s1").menuButton)
            verify(screen.contextMenu !== null)
            tap(card(screen, "s1").menuButton)
            compare(screen.contextMenu, null, "its button closes it again")
            tap(card(screen, "s1").menuButton)
            tap(card(screen, "s2").menuButton)
            compare(screen.contextMenu.card, card(screen, "s2"), "one menu at a time")
            var grid = screen.grid
            var empty = grid.mapToItem(root, grid.width - 20, grid.height - 20)
            touchEvent(root).press(0, root, empty.x, empty.y).commit().release(0, root, empty.x, empty.y).commit()
            compare(screen.contextMenu, null, "a press on the grid closes it")
            tap(card(screen, "s1").menuButton)
            tap(find(screen, "sortName"))
            compare(screen.contextMenu, null, "so does a sort")
        }

        function test_leavingTheOpenSession() {
            CANVAS_MANAGER.currentCanvasId = "s2"
            var screen = openList()
            tap(menuEntry(screen, "s2", "leaveEntry"))
            tap(find(shownDialog(screen), "confirmButton"))
            compare(callLog.lastArguments("hubConnectionManager.closeWorkspace"), ["s2"])
            compare(callLog.count("workspacesListControl.leaveWorkspace"), 0, "first the session is closed")
            hcm.workspaceClosed("s9")
            compare(callLog.count("workspacesListControl.leaveWorkspace"), 0, "not for another session")
            hcm.workspaceClosed("s2")
            compare(callLog.lastArguments("workspacesListControl.leaveWorkspace"), ["s2"])
            compare(callLog.lastArguments("canvasManager.closeCanvas"), ["s2"])
            compare(screen.leavingWorkspaceId, "")
        }

        function test_deletingTheLastShowsTheEmptyList() {
            control.clear()
            control.add({ uuid: "s1", title: "Alpha plan", ownerId: "1234567" })
            var screen = openList()
            verify(!find(screen, "emptyBox").visible)
            tap(menuEntry(screen, "s1", "deleteEntry"))
            tap(find(shownDialog(screen), "confirmButton"))
            verify(find(screen, "emptyBox").visible, "at once")
            verify(!find(screen, "workspacesGrid").visible && !find(screen, "searchBar").visible && !find(screen, "sortColumn").visible)
            var create = find(screen, "createButton")
            verify(create.enabled)
            hcm.workspaceStatus = 1
            verify(!create.enabled, "not while a join is under way")
        }

        function test_renameRules() {
            var screen = openList()
            tap(menuEntry(screen, "s1", "renameEntry"))
            var dialog = shownDialog(screen)
            var confirm = find(dialog, "confirmButton")
            compare(dialog.fieldText, "Alpha plan")
            verify(!confirm.enabled, "the same title cannot be confirmed")
            typeInto(dialog.field.input, "abc")
            verify(!confirm.enabled, "3 characters are too few")
            typeInto(dialog.field.input, "abcdefghijklmnopqrstuvwxyz")
            compare(dialog.fieldText.length, 25, "26 characters cannot be typed")
            typeInto(dialog.field.input, "Roadmap")
            verify(confirm.enabled)
            tap(confirm)
            compare(callLog.lastArguments("workspacesListControl.updateWorkspace"), ["s1", "Roadmap", ""])
        }

        function test_renameOfAnUntitledSessionStartsEmpty() {
            control.add({ uuid: "s7", title: Strings.DEFAULT_WS_NAME, ownerId: "1234567", lastModificationTs: 9000000 })
            var screen = openList()
            tap(menuEntry(screen, "s7", "renameEntry"))
            compare(shownDialog(screen).fieldText, "")
        }

        function test_duplicate() {
            var screen = openList()
            tap(menuEntry(screen, "s2", "duplicateEntry"))
            var dialog = shownDialog(screen)
            compare(dialog.fieldText, "beta review(1)")
            tap(find(dialog, "confirmButton"))
            compare(callLog.lastArguments("workspacesListControl.duplicateWorkspace"), ["s2", "beta review(1)", ""])
        }

        function test_savePrompt_data() {
            return [
                { tag: "default name", text: Strings.DEFAULT_WS_NAME, enabled: false },
                { tag: "default name with blanks", text: "  " + Strings.DEFAULT_WS_NAME + " ", enabled: false },
                { tag: "three characters", text: " abc ", enabled: false },
                { tag: "a name", text: "  Quarterly  ", enabled: true, saved: "Quarterly" }
            ]
        }

        function test_savePrompt(data) {
            var component = Qt.createComponent("qrc:/qml-hub-workspaces/HubWorkspaceSave.qml")
            var prompt = createTemporaryObject(component, root, { uuid: "s3", title: Strings.DEFAULT_WS_NAME })
            prompt.show()
            tryCompare(prompt, "opacity", 1)
            compare(prompt.field.value, "", "the default name is not proposed")
            typeInto(prompt.field.input, data.text)
            var save = find(prompt, "saveButton")
            compare(save.enabled, data.enabled)
            if (!data.enabled)
                return
            var saved = signalSpyFor(prompt, "saveButtonClicked")
            tap(save)
            compare(saved.signalArguments[0][0], data.saved)
            verify(!find(prompt, "deleteButton").enabled && !find(prompt, "backButton").enabled, "one answer only")
        }
    }
}
