import QtQuick 2.15
import QtTest 1.15

// The feedback form in the main window over the recording controller: what enables Send, the
// limits and the counter, the e-mail check (one whole address, trimmed), the logs check box,
// a failed submission that keeps the form, the success screen, closing; and its pictures.
Item {
    MainWindowTestCase {
        id: testCase
        name: "FeedbackForm"

        property var form: null

        function init() {
            openMainWindow()
            signIn()
            hubConnectionManager.submittingFeedback = false
            win.hubHomeScreenComponent.help()
            form = win.feedbackScreen
            verify(form !== null)
            tryVerify(function () { return form.visible })
            callLog.clear()
        }

        function part(name) {
            var found = findChild(form, name)
            verify(found !== null, name)
            return found
        }

        function input(name) {
            var field = part(name)
            return field.input !== undefined ? field.input : field
        }

        function type(name, text) {
            var field = input(name)
            win.requestActivate()
            field.forceActiveFocus()
            tryVerify(function () { return field.activeFocus }, 2000, name + " takes the keys")
            field.selectAll()
            testSupport.keyInto(win, Qt.Key_Delete)
            testSupport.typeInto(win, text)
        }

        function fill(email) {
            type("firstNameField", "Ada")
            type("lastNameField", "Lovelace")
            type("emailField", email)
            type("commentArea", "It works")
        }

        function send() {
            mouseClick(part("sendButton"))
        }

        function test_sendNeedsEveryField_data() {
            return [
                { tag: "all filled", blank: "", enabled: true },
                { tag: "no first name", blank: "firstNameField", enabled: false },
                { tag: "no last name", blank: "lastNameField", enabled: false },
                { tag: "no address", blank: "emailField", enabled: false },
                { tag: "no comment", blank: "commentArea", enabled: false },
                { tag: "a comment of blanks", blank: "commentArea", blanks: "   ", enabled: false }
            ]
        }

        function test_sendNeedsEveryField(data) {
            fill("ada@example.com")
            if (data.blank !== "")
                type(data.blank, data.blanks || "")
            compare(part("sendButton").enabled, data.enabled)
            send()
            compare(callLog.count("hubConnectionManager.submitFeedback"), data.enabled ? 1 : 0)
        }

        function test_limits() {
            type("firstNameField", "abcdefghijklmnopqrstuvwxyz")
            compare(input("firstNameField").text, "abcdefghijklmnopqrstuvwxy")
            type("lastNameField", "ABCDEFGHIJKLMNOPQRSTUVWXYZ")
            compare(input("lastNameField").text.length, 25)
            var comment = input("commentArea")
            compare(part("charactersRemaining").text, "500")
            comment.text = new Array(500).join("x")
            compare(part("charactersRemaining").text, "1")
            type("commentArea", "")
            comment.text = new Array(500).join("x")
            comment.cursorPosition = comment.length
            testSupport.typeInto(win, "yz")
            compare(comment.length, 500)
            compare(part("charactersRemaining").text, "0")
            // Pasted text beyond the limit is cut as well.
            comment.text = new Array(700).join("p")
            compare(comment.length, 500)
        }

        function test_emailCheck_data() {
            return [
                { tag: "one address", typed: "ada@example.com", sent: "ada@example.com" },
                { tag: "blanks around", typed: "  ada@example.co.uk ", sent: "ada@example.co.uk" },
                { tag: "plus and percent", typed: "ada+hub%1@mail-1.example.org", sent: "ada+hub%1@mail-1.example.org" },
                { tag: "a second address", typed: "ada@example.com, eve@example.net", sent: "" },
                { tag: "text after it", typed: "ada@example.com please", sent: "" },
                { tag: "text before it", typed: "Ada <ada@example.com>", sent: "" },
                { tag: "no domain dot", typed: "ada@example", sent: "" },
                { tag: "two @", typed: "ada@@example.com", sent: "" },
                { tag: "domain starting with -", typed: "ada@-example.com", sent: "" },
                { tag: "line break inside", typed: "ada@example.com\nbcc@example.net", sent: "", direct: true }
            ]
        }

        function test_emailCheck(data) {
            fill("placeholder")
            if (data.direct)
                input("emailField").text = data.typed
            else
                type("emailField", data.typed)
            send()
            if (data.sent === "") {
                compare(callLog.count("hubConnectionManager.submitFeedback"), 0)
                var messages = messagesIn(form)
                compare(messages.length, 1)
                compare(messages[0].textValue, "That email address doesn't look right, please check and try again")
                compare(input("emailField").text, data.typed, "the form keeps what was typed")
            } else {
                compare(callLog.lastArguments("hubConnectionManager.submitFeedback"), ["Ada", "Lovelace", data.sent, "It works", false])
            }
        }

        function test_logsCheckBox() {
            fill("ada@example.com")
            mouseClick(part("logsCheck"))
            verify(form.attachSystemLogs)
            verify(Qt.colorEqual(part("logsCheckBox").color, "#3dcb35"))
            send()
            compare(callLog.lastArguments("hubConnectionManager.submitFeedback"), ["Ada", "Lovelace", "ada@example.com", "It works", true])
            mouseClick(part("logsCheck"))
            verify(!form.attachSystemLogs)
        }

        // The service refuses (500): a message, and the form as it was; the next Send works.
        function test_failedThenSent() {
            fill("ada@example.com")
            send()
            hubConnectionManager.submittingFeedback = true
            verify(part("sendButton").spinning)
            send()
            compare(callLog.count("hubConnectionManager.submitFeedback"), 1, "no second submission while one runs")
            hubConnectionManager.submittingFeedback = false
            hubConnectionManager.feedbackError(500)
            var messages = messagesIn(form)
            compare(messages.length, 1)
            compare(messages[0].textValue, "We have not been able to submit your comment, please try again")
            tryCompare(messages[0], "enabled", true)
            mouseClick(findChild(messages[0], "messageButton"))
            tryVerify(function () { return messagesIn(form).length === 0 })
            compare(win.feedbackScreen, form)
            verify(!form.successShown)
            compare(input("firstNameField").text, "Ada")
            compare(input("emailField").text, "ada@example.com")
            compare(input("commentArea").text, "It works")
            send()
            compare(callLog.count("hubConnectionManager.submitFeedback"), 2)
            hubConnectionManager.feedbackOk()
            verify(form.successShown)
            compare(part("successText").textFormat, Text.PlainText)
            verify(part("successText").text.indexOf("Thank you for your feedback!") === 0)
            mouseClick(part("successOkButton"))
            compare(win.feedbackScreen, null)
            compare(callLog.lastArguments("bottomBar.setHelpMenuState"), [false])
        }

        function test_closing_data() {
            return [
                { tag: "Cancel", close: function () { mouseClick(part("cancelButton")) } },
                { tag: "a call connected", close: function () { hubConnectionManager.callConnected("hub-2") } },
                { tag: "services lost", close: function () { hubConnectionManager.servicesConnectionError() } }
            ]
        }

        function test_closing(data) {
            fill("ada@example.com")
            data.close()
            compare(win.feedbackScreen, null)
            compare(callLog.count("hubConnectionManager.submitFeedback"), 0)
        }

        function test_tabOrder() {
            type("firstNameField", "")
            var order = ["lastNameField", "emailField", "commentArea"]
            for (var i = 0; i < order.length; ++i) {
                testSupport.keyInto(win, Qt.Key_Tab)
                verify(input(order[i]).activeFocus, order[i])
            }
        }

        function shoot(name) {
            var folder = testSupport.screenshotFolder
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
            wait(150)
            waitForRendering(win.contentItem, 2000)
            var path = folder + "/" + name + ".png"
            grabImage(win.contentItem).save(path)
            testSupport.announce("Screenshot: " + path)
        }

        function test_screenshots() {
            shoot("feedback-1-empty")
            fill("ada@example.com")
            mouseClick(part("logsCheck"))
            shoot("feedback-2-filled")
            send()
            hubConnectionManager.submittingFeedback = true
            shoot("feedback-3-sending")
            hubConnectionManager.submittingFeedback = false
            hubConnectionManager.feedbackError(500)
            shoot("feedback-4-failed")
            mouseClick(findChild(messagesIn(form)[0], "messageButton"))
            tryVerify(function () { return messagesIn(form).length === 0 })
            type("emailField", "ada@example.com, eve@example.net")
            send()
            shoot("feedback-5-wrong-address")
            mouseClick(findChild(messagesIn(form)[0], "messageButton"))
            tryVerify(function () { return messagesIn(form).length === 0 })
            hubConnectionManager.feedbackOk()
            shoot("feedback-6-thanks")
        }
    }
}
