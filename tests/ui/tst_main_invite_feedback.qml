import QtQuick 2.15
import QtTest 1.15

// Inviting another hub with its 15 s time-out, and the help and feedback form.
Item {
    MainWindowTestCase {
        name: "MainInviteFeedback"

        function init() {
            openMainWindow()
            signIn()
            CANVAS_MANAGER.currentCanvasId = "ws-9"
        }

        function openInvite() {
            win.hubBoardComponent.inviteClicked()
            verify(win.hubInviteScreen !== null)
            return win.hubInviteScreen
        }

        function inviteScreens() {
            var found = []
            var items = win.contentItem.children
            for (var i = 0; i < items.length; ++i) {
                if (items[i].objectName === "hubInviteScreen")
                    found.push(items[i])
            }
            return found
        }

        function test_inviteScreenIsSingle() {
            var first = openInvite()
            first.hide()
            tryCompare(first, "visible", false)
            win.hubBoardComponent.inviteClicked()
            compare(win.hubInviteScreen, first)
            compare(inviteScreens().length, 1)
            tryCompare(first, "opacity", 1)
            verify(first.visible, "shown again")
        }

        function test_inviteTimesOutAfter15Seconds() {
            var screen = openInvite()
            compare(win.inviteTimer.interval, 15000)
            compare(win.inviteTimer.repeat, false)
            screen.inviteButtonClicked("7654321")
            compare(callLog.lastArguments("hubConnectionManager.inviteToHub"), ["7654321", "ws-9"])
            verify(win.inviteTimer.running)
            win.inviteTimer.advance(13000)
            compare(callLog.count("hubConnectionManager.cancelInvite"), 0, callLog.entries.join(" "))
            verify(win.inviteTimer.running)
            win.inviteTimer.advance(1999)
            compare(callLog.count("hubConnectionManager.cancelInvite"), 0, "not a moment early")
            win.inviteTimer.advance(1)
            compare(win.inviteTimer.running, false)
            compare(callLog.count("hubConnectionManager.cancelInvite"), 1, "withdrawn once")
            win.inviteTimer.advance(30000)
            compare(callLog.count("hubConnectionManager.cancelInvite"), 1)
        }

        function test_inviteAgainRestartsTheTimer() {
            var screen = openInvite()
            screen.inviteButtonClicked("7654321")
            callLog.clear()
            screen.inviteButtonClicked("7654322")
            compare(calls(), ["hubConnectionManager.inviteToHub", "inviteTimer.stopped", "inviteTimer.running"])
        }

        function test_answerStopsTheTimer_data() {
            return [
                { tag: "accepted", answer: function () { hubConnectionManager.inviteAccepted("Boardroom 2") } },
                { tag: "refused", answer: function () { hubConnectionManager.inviteRefused("Boardroom 2", 0) } },
                { tag: "connection lost", answer: function () { hubConnectionManager.servicesConnectionError() } }
            ]
        }

        function test_answerStopsTheTimer(data) {
            openInvite().inviteButtonClicked("7654321")
            data.answer()
            verify(!win.inviteTimer.running)
            // A lost connection cancels through the screen itself; the timer adds nothing.
            var cancels = callLog.count("hubConnectionManager.cancelInvite")
            win.inviteTimer.advance(30000)
            compare(callLog.count("hubConnectionManager.cancelInvite"), cancels)
        }

        function test_inviteScreenEnds_data() {
            return [
                { tag: "cancel", signal: "cancelClicked", cancels: 1 },
                { tag: "back", signal: "backButtonClicked", cancels: 0 },
                { tag: "whiteboard closed", signal: "whiteboardClosed", cancels: 0 }
            ]
        }

        function test_inviteScreenEnds(data) {
            var screen = openInvite()
            screen[data.signal]()
            compare(win.hubInviteScreen, null)
            compare(callLog.count("hubConnectionManager.cancelInvite"), data.cancels)
            tryVerify(function () { return inviteScreens().length === 0 })
            var next = openInvite()
            verify(next !== screen, "the next request makes a new screen")
            compare(inviteScreens().length, 1)
        }

        function test_feedbackOpensOnce_data() {
            return [ { tag: "from the home screen", source: "home" }, { tag: "from the bottom bar", source: "bar" } ]
        }

        function test_feedbackOpensOnce(data) {
            var home = win.hubHomeScreenComponent
            home.screenState = "initial"
            home.openJoinScreen()
            var requester = data.source === "home" ? home : win.hubBottomBarComponent
            requester.help()
            var form = win.feedbackScreen
            verify(form !== null)
            requester.help()
            compare(win.feedbackScreen, form, "one form at a time")
            compare(win.feedbackWindow, form)
            compare(callLog.lastArguments("bottomBar.setHelpMenuState"), [true])
            compare(home.screenState, "feedback")
            compare(home.joinWorkspace.visible, false)
            verify(win.feedbackScreen.visible, "the form shows")
            win.feedbackScreen.cancelClicked()
            compare(callLog.lastArguments("bottomBar.setHelpMenuState"), [false])
            compare(home.screenState, "initial")
            compare(home.joinWorkspace.visible, true)
            compare(win.feedbackScreen, null)
            compare(win.feedbackWindow, null)
        }

        // On a board the home-screen host is hidden under the board: the form from the bar's
        // help lies over whatever is shown, and closing it, by Cancel or after sending, gives the
        // bar its menu back (the board host's state "initial") and turns the help button off.
        function test_feedbackOverTheBoard_data() {
            return [
                { tag: "cancelled", close: function (form) { mouseClick(findChild(form, "cancelButton")) } },
                { tag: "sent", close: function (form) {
                    hubConnectionManager.feedbackOk()
                    mouseClick(findChild(form, "successOkButton"))
                } }
            ]
        }

        function test_feedbackOverTheBoard(data) {
            var board = win.hubBoardComponent
            win.hubHomeScreenComponent.visible = false
            board.boardScreenState = "feedback"
            win.hubBottomBarComponent.help()
            var form = win.feedbackScreen
            verify(form !== null)
            verify(form.visible, "the form shows")
            compare(win.contentItem.childAt(960, 400), form, "nothing lies over the form")
            data.close(form)
            compare(win.feedbackScreen, null)
            compare(board.boardScreenState, "initial")
            compare(callLog.lastArguments("bottomBar.setHelpMenuState"), [false])
        }

        // The settings screen opened from the bar while the form is open takes the form's place
        // (the form would lie over it); help then opens the form again, over the settings screen.
        function test_settingsTakeTheFeedbackFormsPlace() {
            var home = win.hubHomeScreenComponent
            home.screenState = "initial"
            win.hubBottomBarComponent.help()
            verify(win.feedbackScreen !== null)
            win.hubBottomBarComponent.settingsButtonClicked()
            verify(win.manageHubScreenComponent.loaded)
            compare(win.feedbackScreen, null)
            compare(callLog.lastArguments("bottomBar.setHelpMenuState"), [false])
            compare(home.screenState, "initial")
            win.hubBottomBarComponent.help()
            verify(win.feedbackScreen !== null)
            verify(win.feedbackScreen.z > 250, "over the settings screen")
        }

        function test_feedbackSend() {
            win.hubHomeScreenComponent.help()
            win.feedbackScreen.sendFeedbackClicked("Ada", "Lovelace", "ada@example.com", "Works well", true)
            compare(callLog.lastArguments("hubConnectionManager.submitFeedback"), ["Ada", "Lovelace", "ada@example.com", "Works well", true])
            verify(!win.feedbackScreen.successShown)
            hubConnectionManager.feedbackOk()
            verify(win.feedbackScreen.successShown)
        }

        function test_feedbackMessages_data() {
            return [
                { tag: "bad e-mail", raise: function (form) { form.emailCheckFailed() },
                  text: "That email address doesn't look right, please check and try again" },
                { tag: "short comment", raise: function (form) { form.minimunCharsOnCommentFailed() },
                  text: "Your comment must contain at least '1' characters" },
                { tag: "submission failed", raise: function () { hubConnectionManager.feedbackError(500) },
                  text: "We have not been able to submit your comment, please try again" }
            ]
        }

        function test_feedbackMessages(data) {
            win.hubHomeScreenComponent.help()
            var form = win.feedbackScreen
            data.raise(form)
            var messages = messagesIn(form)
            compare(messages.length, 1)
            var message = messages[0]
            compare(message.textValue, data.text)
            compare(message.buttonTextValue, "OK")
            verify(Qt.colorEqual(message.overlayColor, "#18181c"))
            compare(message.overlayOpacity, 0.85)
            tryCompare(message, "enabled", true)
            mouseClick(findChild(message, "messageButton"))
            tryVerify(function () { return messagesIn(form).length === 0 })
            verify(win.feedbackScreen === form, "the form keeps its contents")
        }
    }
}
