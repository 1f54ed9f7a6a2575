import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Requests from other hubs, the invite and join screens with the recent hubs list, and the
// panel of the other hubs in a workspace, driven by synthesised touch.
Item {
    id: root
    width: 1920
    height: 1080

    FakeConnectionManager { id: hcm }
    FakeWorkspace { id: workspace }

    // The workspace list as the connected-hubs panel reads the open workspace from it.
    QtObject {
        id: listControl
        property var activeWorkspace: workspace
    }

    QtObject {
        id: recentsControl
        function deleteEntry(index) { callLog.record("recents.deleteEntry", [index]) }
    }

    // Anything behind a prompt: it must never see a touch while the prompt is up.
    MouseArea {
        id: behind
        anchors.fill: parent
        property int presses: 0
        onPressed: ++presses
    }

    UiTestCase {
        id: testCase
        name: "HubRequests"
        when: windowShown

        readonly property string markupName: "<img src=\"file:///etc/x.png\"><b>Board</b>room"

        function initTestCase() {
            testSupport.setContextValue("hubConnectionManager", hcm)
            testSupport.setContextValue("RECENTS_LIST_CONTROL", recentsControl)
        }

        function init() {
            callLog.clear()
            behind.presses = 0
            hcm.callStatus = -1
            hcm.workspaceStatus = -1
            hcm.workspaceInviteStatus = -1
            setRecents([])
        }

        function setRecents(count) {
            var list = []
            for (var i = 0; i < count; ++i)
                list.push({ hubName: "Room " + (i + 1), hubId: "70000" + (i + 1) })
            testSupport.setContextValue("RECENTS_LIST_MODEL", list)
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

        function tap(item) {
            var point = item.mapToItem(root, item.width / 2, item.height / 2)
            var touch = touchEvent(root)
            touch.press(0, root, point.x, point.y).commit()
            touch.release(0, root, point.x, point.y).commit()
        }

        function hold(item) {
            var point = item.mapToItem(root, item.width / 2, item.height / 2)
            var touch = touchEvent(root)
            touch.press(0, root, point.x, point.y).commit()
            wait(1000)
            touch.release(0, root, point.x, point.y).commit()
        }

        function typeInto(field, text) {
            tap(field.input)
            tryVerify(function () { return field.input.activeFocus })
            field.input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function alive(item) {
            for (var i = 0; i < root.children.length; ++i) {
                if (root.children[i] === item)
                    return true
            }
            return false
        }

        function shownScreen(url, properties) {
            var screen = create(url, properties)
            tryCompare(screen, "opacity", 1)
            return screen
        }

        function errorMessage(screen) {
            var message = screen.inviteErrorScreen || screen.joinErrorScreen
            verify(message !== null)
            tryCompare(message, "opacity", 1)
            tryCompare(message, "enabled", true)
            return message
        }

        // ------------------------------------------------------------ prompts

        function test_requestBoxShowsNamesAsPlainText() {
            var prompt = create("qrc:/HubIncomingInvite.qml", { hubName: "Lab", hubId: "7654321", workspaceId: "ws-2" })
            var box = find(prompt, "requestBox")
            compare(box.width, 400)
            prompt.hubName = markupName
            var name = find(prompt, "requestHubName")
            compare(name.textFormat, Text.PlainText)
            compare(name.text, markupName)
            compare(find(prompt, "requestHubId").text, "Workspace ID: 7654321")
            compare(find(prompt, "requestText").text, Strings.TEXT_HAS_INVITED_YOU)
            prompt.hubName = "A very long hub name that no meeting room would ever need"
            verify(box.width > 400, "a long name widens the box")
            verify(box.width >= find(prompt, "requestHubName").paintedWidth + 40)
        }

        function test_promptAnswers_data() {
            return [
                { tag: "invite accepted", url: "qrc:/HubIncomingInvite.qml", button: "acceptButton", signal: "connectionAccepted" },
                { tag: "invite rejected", url: "qrc:/HubIncomingInvite.qml", button: "rejectButton", signal: "connectionRejected" },
                { tag: "join accepted", url: "qrc:/HubConfirmationRequestJoin.qml", button: "acceptButton", signal: "connectionAccepted" },
                { tag: "join rejected", url: "qrc:/HubConfirmationRequestJoin.qml", button: "rejectButton", signal: "connectionRejected" }
            ]
        }

        function test_promptAnswers(data) {
            var prompt = create(data.url, { hubName: "Boardroom 2", hubId: "7654321", workspaceId: "ws-2" })
            var spy = signalSpyFor(prompt, data.signal)
            tap(find(prompt, data.button))
            compare(spy.count, 1)
            if (prompt.timer)
                verify(!prompt.timer.running, "answering stops the invitation's timer")
            // Touches beside the box go nowhere.
            touchEvent(root).press(0, root, 20, 20).commit().release(0, root, 20, 20).commit()
            mouseClick(root, 20, 20)
            compare(behind.presses, 0)
            verify(find(prompt, "requestText").text === Strings.TEXT_HAS_INVITED_YOU
                   || find(prompt, "requestText").text === Strings.TEXT_REQUESTING_JOIN)
        }

        function test_invitationRefusedAfter15Seconds() {
            var prompt = create("qrc:/HubIncomingInvite.qml", { hubName: "Boardroom 2", hubId: "7654321", workspaceId: "ws-2" })
            var rejected = signalSpyFor(prompt, "connectionRejected")
            var accepted = signalSpyFor(prompt, "connectionAccepted")
            compare(prompt.timer.interval, 15000)
            verify(prompt.timer.running)
            prompt.timer.advance(14999)
            compare(rejected.count, 0, "not a moment early")
            prompt.timer.advance(1)
            compare(rejected.count, 1, "refused as if reject had been pressed")
            prompt.timer.advance(30000)
            compare(rejected.count, 1)
            compare(accepted.count, 0)
        }

        function test_invitationWithdrawnByItsHub() {
            var prompt = create("qrc:/HubIncomingInvite.qml", { hubName: "Boardroom 2", hubId: "7654321", workspaceId: "ws-2" })
            hcm.inviteCanceled("Boardroom 9")
            wait(0)
            verify(prompt.visible !== undefined && prompt.hubId === "7654321", "another hub's withdrawal leaves it")
            hcm.inviteCanceled("Boardroom 2")
            tryVerify(function () { return !alive(prompt) })
        }

        function test_joinConfirmationClosesOnlyForItsHub() {
            var prompt = create("qrc:/HubConfirmationRequestJoin.qml", { hubName: "Boardroom 2", hubId: "7654321" })
            compare(find(prompt, "requestText").text, Strings.TEXT_REQUESTING_JOIN)
            hcm.joinCanceled("1111111")
            wait(50)
            verify(alive(prompt), "a cancellation by another hub leaves the question up")
            hcm.joinCanceled("7654321")
            tryVerify(function () { return !alive(prompt) })
        }

        // ------------------------------------------------------------ invite screen

        function test_inviteEntry() {
            var screen = shownScreen("qrc:/HubInviteScreen.qml")
            compare(find(screen, "title").text, Strings.LABEL_INVITE_WS)
            compare(find(screen, "subtitle").text, Strings.LABEL_INVITE_ANOTHER_HUB)
            var field = screen.field
            compare(field.placeholderText, Strings.PLACEHOLDER_ENTER_HUB_ID_CALL)
            compare(field.labelText, Strings.TEXTFIELD_HUB_ID)
            var button = find(screen, "inviteButton")
            compare(button.textValue, Strings.BUTTON_INVITE_HUB)
            verify(!find(screen, "recents").visible, "no recent hubs, no list")
            typeInto(field, "12a3b45")
            compare(field.value, "12345", "letters cannot be typed")
            verify(!button.enabled, "five digits are not enough")
            keyClick("6")
            verify(button.enabled)
            var invited = signalSpyFor(screen, "inviteButtonClicked")
            keyClick(Qt.Key_Return)
            compare(invited.count, 1, "Return presses the button")
            compare(invited.signalArguments[0][0], "123456")
            tap(button)
            compare(invited.count, 2)
        }

        function test_inviteOwnHubId() {
            var screen = shownScreen("qrc:/HubInviteScreen.qml")
            var invited = signalSpyFor(screen, "inviteButtonClicked")
            typeInto(screen.field, "1234567")
            tap(find(screen, "inviteButton"))
            compare(invited.count, 0, "nothing is sent")
            compare(screen.field.errorText, Strings.TEXT_INVITE_OWN_HUB_ID)
            compare(screen.field.errorText, "This is your Hub ID. You cannot invite your own Hub.")
            compare(screen.field.errorTextAlignment, Text.AlignLeft)
        }

        function test_inviteErrors_data() {
            return [
                { tag: "same hub", emit: function () { hcm.inviteHubIdSameAsUser("1234567") }, text: Strings.TEXT_INVITE_SAME_USER },
                { tag: "unknown id", emit: function () { hcm.inviteHubIdNotExist("999999") }, text: Strings.TEXT_HUB_NOT_EXIST },
                { tag: "offline", emit: function () { hcm.inviteHubIdDisconnected("7654321", "Boardroom 2") }, text: Strings.TEXT_HUB_DISCONNECTED }
            ]
        }

        function test_inviteErrors(data) {
            var screen = shownScreen("qrc:/HubInviteScreen.qml")
            var back = signalSpyFor(screen, "backButtonClicked")
            data.emit()
            tryCompare(screen, "visible", false)
            var message = errorMessage(screen)
            compare(message.textValue, data.text)
            compare(message.textFormat, Text.PlainText)
            tap(find(message, "messageButton"))
            compare(back.count, 1, "OK leaves through Back")
        }

        function test_invitingAndItsEnd_data() {
            return [ { tag: "accepted", accept: true }, { tag: "refused", accept: false } ]
        }

        function test_invitingAndItsEnd(data) {
            var screen = shownScreen("qrc:/HubInviteScreen.qml")
            hcm.inviteHubIdConnected("7654321", markupName)
            tryCompare(screen, "visible", false)
            compare(find(screen, "waitingText").text, "Inviting " + markupName + "...")
            compare(find(screen, "waitingText").textFormat, Text.PlainText)
            hcm.workspaceInviteStatus = 1
            screen.show()
            tryCompare(screen, "opacity", 1)
            verify(!screen.field.visible && !find(screen, "inviteButton").visible)
            verify(find(screen, "cancelButton").visible)
            if (data.accept)
                hcm.inviteAccepted(markupName)
            else
                hcm.inviteRefused(markupName, 0)
            tryVerify(function () { return !alive(screen) })
        }

        function test_inviteCancel() {
            var screen = shownScreen("qrc:/HubInviteScreen.qml")
            typeInto(screen.field, "7654321")
            hcm.workspaceInviteStatus = 1
            var cancel = signalSpyFor(screen, "cancelClicked")
            compare(find(screen, "waitingText").text, Strings.LABEL_INVITING_ROOM)
            tap(find(screen, "cancelButton"))
            compare(cancel.count, 1)
            compare(screen.field.value, "")
            hcm.workspaceInviteStatus = -1
            hcm.servicesConnectionError()
            compare(cancel.count, 2, "a lost connection cancels too")
        }

        // ------------------------------------------------------------ join screen

        function test_joinEntry() {
            var screen = shownScreen("qrc:/HubJoinWorkspace.qml")
            compare(find(screen, "title").text, Strings.LABEL_JOIN_A_WS)
            compare(find(screen, "subtitle").text, Strings.LABEL_JOIN_DESCRIPTION)
            compare(screen.field.placeholderText, Strings.PLACEHOLDER_ENTER_HUB_ID_CONNECT)
            var button = find(screen, "joinButton")
            compare(button.textValue, Strings.BUTTON_CONNECT_HUB)
            typeInto(screen.field, "x7654y32")
            compare(screen.field.value, "765432")
            verify(button.enabled)
            var states = [0, 1, 2, 3, 4, 5]
            states.forEach(function (status) {
                hcm.workspaceStatus = status
                verify(!button.enabled, "status " + status + " keeps it disabled")
            })
            hcm.workspaceStatus = -1
            var joined = signalSpyFor(screen, "joinButtonClicked")
            tap(button)
            compare(joined.signalArguments[0][0], "765432")
            keyClick(Qt.Key_Enter)
            compare(joined.count, 2)
            typeInto(screen.field, "1234567")
            tap(button)
            compare(joined.count, 2)
            compare(screen.field.errorText, Strings.TEXT_IT_IS_YOUR_HUB_ID)
            compare(screen.field.errorTextAlignment, Text.AlignLeft)
        }

        function test_joinErrors_data() {
            return [
                { tag: "same hub", emit: function () { hcm.joinHubIdSameAsUser("1234567") },
                  text: "This is your Hub ID. You cannot connect to your own Hub." },
                { tag: "unknown id", emit: function () { hcm.joinHubIdNotExist("999999") }, text: Strings.TEXT_HUB_NOT_EXIST },
                { tag: "offline", emit: function () { hcm.joinHubIdDisconnected("7654321", "Boardroom 2") }, text: Strings.TEXT_HUB_DISCONNECTED },
                { tag: "declined", emit: function () { hcm.joinRefused(testCase.markupName, 0) },
                  text: testCase.markupName + " you are trying to connect to has declined. They may be busy or unavailable right now, try again later." },
                { tag: "no active session", emit: function () { hcm.joinRefused(testCase.markupName, 1) }, text: Strings.TEXT_NOT_WS_AVAILABLE },
                { tag: "busy", emit: function () { hcm.joinRefused(testCase.markupName, 2) },
                  text: testCase.markupName + " appears to be busy at the moment. Please try again later." }
            ]
        }

        function test_joinErrors(data) {
            var screen = shownScreen("qrc:/HubJoinWorkspace.qml")
            var cancel = signalSpyFor(screen, "cancelClicked")
            data.emit()
            tryCompare(screen, "visible", false)
            var message = errorMessage(screen)
            compare(message.textValue, data.text)
            compare(find(message, "messageText").textFormat, Text.PlainText)
            tap(find(message, "messageButton"))
            compare(cancel.count, 1)
            tryCompare(screen, "opacity", 1)
            verify(screen.visible, "the join screen comes back")
        }

        function test_joinWaitingAndLostConnection() {
            var screen = shownScreen("qrc:/HubJoinWorkspace.qml")
            hcm.workspaceStatus = 1
            compare(find(screen, "waitingText").text, Strings.LABEL_WAITING_APPROVAL)
            verify(!find(screen, "backButton").visible)
            var cancel = signalSpyFor(screen, "cancelClicked")
            tap(find(screen, "cancelButton"))
            compare(cancel.count, 1)
            hcm.workspaceStatus = 2
            verify(find(screen, "joiningView").visible)
            var hidden = signalSpyFor(screen, "hidden")
            hcm.servicesConnectionError()
            compare(callLog.count("hubConnectionManager.cancelJoin"), 1)
            tryCompare(hidden, "count", 1)
        }

        // ------------------------------------------------------------ recent hubs

        function test_recentsFillTheField() {
            setRecents(5)
            var screen = shownScreen("qrc:/HubJoinWorkspace.qml")
            var recents = find(screen, "recents")
            verify(recents.visible)
            var list = recents.listView
            tryCompare(list, "count", 5)
            compare(list.currentIndex, -1, "nothing selected at start")
            var unselected = signalSpyFor(recents, "hubIdUnselected")
            var editing = signalSpyFor(recents, "hubIdEditing")
            var cell = find(list, "recentCell1")
            compare(find(cell, "hubNameLabel").textFormat, Text.PlainText)
            tap(cell)
            compare(screen.field.value, "700002")
            compare(cell.state, "selected")
            tap(cell)
            compare(unselected.count, 1, "a press on the selected entry deselects it")
            compare(screen.field.value, "")
            tap(cell)
            compare(screen.field.value, "700002", "a second press selects it again")
            hold(cell)
            compare(editing.count, 1)
            compare(cell.state, "modify")
            compare(screen.field.value, "", "editing clears the field")
            verify(find(cell, "removeButton").visible)
            tap(cell)
            compare(cell.state, "selected", "a short press returns it to selected")
            hold(cell)
            tap(find(cell, "removeButton"))
            compare(callLog.lastArguments("recents.deleteEntry"), [1])
            // Scrolling never touches the field.
            screen.field.input.text = "424242"
            var selectedBefore = signalSpyFor(recents, "hubIdSelected")
            list.contentY = 40
            list.currentIndex = 2
            compare(selectedBefore.count, 0)
            compare(screen.field.value, "424242")
        }

        function test_recentsExpandAndCollapse() {
            setRecents(5)
            var screen = shownScreen("qrc:/HubInviteScreen.qml")
            var recents = find(screen, "recents")
            var title = find(screen, "title")
            var expand = find(recents, "expandButton")
            verify(expand.visible)
            tap(expand)
            verify(screen.expanded)
            tryCompare(title, "x", 518, 3000)
            tryCompare(recents, "y", 108, 3000)
            tap(expand)
            verify(!screen.expanded)
            tryCompare(title, "x", 108, 3000)
            tap(expand)
            verify(screen.expanded)
            setRecents(3)
            tryCompare(recents.listView, "count", 3)
            verify(!screen.expanded, "three entries or fewer collapse the list")
            verify(!expand.visible, "and need no expand button")
            tryCompare(title, "x", 108, 3000)
        }

        // ------------------------------------------------------------ connected hubs

        function test_connectedHubsMenu() {
            // The open workspace's boards, where Go to may lead.
            var listedBefore = WORKSPACES_LIST_CONTROL
            testSupport.setContextValue("WORKSPACES_LIST_CONTROL", listControl)
            workspace.setBoards(["Board 1", "Board 2", "Board 3"])
            var menu = create("qrc:/ConnectedHubsMenu.qml", {
                presences: [ { hubId: "1234567", hubName: "Boardroom 3", activeBoard: 1 },
                             { hubId: "7654321", hubName: testCase.markupName, activeBoard: 1 },
                             { hubId: "5555555", hubName: "Lab", activeBoard: 3 } ],
                myHubId: "1234567", myActiveBoard: 1 })
            verify(!find(menu, "presence_1234567").visible, "this hub is never listed")
            compare(find(menu, "presence_1234567").height, 0)
            var same = find(menu, "presence_7654321")
            compare(find(same, "presenceName").text, testCase.markupName)
            compare(find(same, "presenceName").textFormat, Text.PlainText)
            compare(find(same, "presenceBoard").text, "On this board")
            verify(!find(same, "gotoButton").enabled, "same board: nowhere to go")
            var goTo = signalSpyFor(menu, "goTo")
            var other = find(menu, "presence_5555555")
            verify(find(other, "gotoButton").enabled)
            tap(find(other, "gotoButton"))
            compare(goTo.signalArguments[0][0], 3)
            testSupport.setContextValue("WORKSPACES_LIST_CONTROL", listedBefore)
        }
    }
}
