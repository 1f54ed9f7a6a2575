import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/items.js" as Items

// Shared widgets: buttons, messages, the connection-error screen, the exit confirmation, the
// alert dialog and the fade helpers.
Item {
    id: mainWindow
    width: 1920
    height: 1080

    property Item contentItem: mainWindow
    property Item connectionErrorWindow: null
    property int quitCount: 0

    function quitApplication() { ++quitCount }

    Component { id: messageComponent; HubErrorMessage {} }
    Component { id: connectionComponent; HubInternetConnectionScreen {} }
    Component { id: exitAlertComponent; HubExitAlert {} }
    Component { id: alertComponent; HubAlertDialog {} }
    Component { id: buttonComponent; HubButton { width: 150; height: 48 } }
    Component { id: rectangleComponent; Rectangle { width: 10; height: 10; visible: false } }
    Component { id: faderComponent; HubFaderAnimator {} }
    Component { id: visibleAnimatorComponent; VisibleAnimator {} }

    SignalSpy { id: spyA }
    SignalSpy { id: spyB }

    UiTestCase {
        name: "Widgets"
        when: windowShown

        function textOfLength(length) {
            return new Array(length + 1).join("x")
        }

        function test_errorMessageButtonWidth_data() {
            return [
                { tag: "200 characters", length: 200, width: 210 },
                { tag: "140 characters", length: 140, width: 150 },
                { tag: "20 characters", length: 20, width: 150 }
            ]
        }

        function test_errorMessageButtonWidth(data) {
            var message = createTemporaryObject(messageComponent, mainWindow, { textValue: textOfLength(data.length) })
            var button = findChild(message, "messageButton")
            compare(button.width, data.width)
        }

        function cleanup() {
            Units.surfaceWidth = Units.designWidth
            Units.surfaceHeight = Units.designHeight
        }

        function test_designPixels_data() {
            return [
                { tag: "1920 x 1080 window", width: 1921, height: 1081, factor: 1081 / 1080 },
                { tag: "1920 x 1200 window", width: 1921, height: 1201, factor: 1201 / 1080 },
                { tag: "3840 x 2160 window", width: 3841, height: 2161, factor: 2161 / 1080 },
                { tag: "wider than the design", width: 2560, height: 1080, factor: 2560 / 1920 }
            ]
        }

        // The widgets follow the surface's size: the larger of its two ratios to the 1920 x 1080
        // design, so that nothing is cut off.
        function test_designPixels(data) {
            var message = createTemporaryObject(messageComponent, mainWindow, { textValue: textOfLength(20) })
            var button = findChild(message, "messageButton")
            compare(Units.scale, 1)
            compare(button.width, 150)
            compare(button.height, 48)
            Units.surfaceWidth = data.width
            Units.surfaceHeight = data.height
            fuzzyCompare(Units.scale, data.factor, 1e-9)
            fuzzyCompare(Units.dp(24), 24 * data.factor, 1e-9)
            fuzzyCompare(button.width, 150 * data.factor, 1e-6)
            fuzzyCompare(button.height, 48 * data.factor, 1e-6)
        }

        function test_errorMessageLifecycle() {
            var message = createTemporaryObject(messageComponent, mainWindow, { textValue: "Something happened" })
            compare(message.visible, false)
            compare(message.enabled, false)
            compare(message.opacity, 0)
            compare(message.width, mainWindow.width)
            spyA.target = message; spyA.signalName = "shown"; spyA.clear()
            spyB.target = message; spyB.signalName = "hidden"; spyB.clear()
            message.show()
            spyA.wait(5000)
            verify(message.visible && message.enabled)
            compare(message.opacity, 1)
            var clicked = signalSpyFor(message, "buttonClicked")
            mouseClick(findChild(message, "messageButton"))
            compare(clicked.count, 1)
            spyB.wait(5000)
            verify(!message.visible && !message.enabled)
        }

        function test_errorMessageClosesByItself() {
            var message = createTemporaryObject(messageComponent, mainWindow, { textValue: "Saved", timeoutClose: 3 })
            compare(findChild(message, "messageButton").visible, false)
            spyB.target = message; spyB.signalName = "hidden"; spyB.clear()
            // When each came, as it came: a busy machine can only delay the hiding, and a fixed
            // wait of the test could overrun the time-out.
            var shownAt = 0, hiddenAt = 0
            message.shown.connect(function () { shownAt = Date.now() })
            message.hidden.connect(function () { hiddenAt = Date.now() })
            message.show()
            spyB.wait(20000)
            verify(!message.visible)
            verify(shownAt > 0)
            verify(hiddenAt - shownAt >= 2500, "hidden " + (hiddenAt - shownAt) + " ms after it was shown")
        }

        // Names from other hubs are never read as markup; fixed texts of the program may opt in.
        function test_errorMessageTextIsPlainByDefault() {
            var message = createTemporaryObject(messageComponent, mainWindow, { textValue: "<b>Hub</b><br>Room" })
            var label = findChild(message, "messageText")
            compare(label.textFormat, Text.PlainText)
            compare(label.lineCount, 1, "the tags are shown, not obeyed")
            message.textFormat = Text.StyledText
            compare(label.textFormat, Text.StyledText)
            compare(label.lineCount, 2)
        }

        function test_connectionScreenButtonRestsForASecond() {
            var screen = createTemporaryObject(connectionComponent, mainWindow, { headerTextLabel: "Header", bodyTextLabel: "Body" })
            compare(mainWindow.connectionErrorWindow, screen)
            compare(screen.visible, false)
            spyA.target = screen; spyA.signalName = "shown"; spyA.clear()
            screen.show()
            spyA.wait(5000)
            verify(screen.visible && screen.enabled)
            var clicked = signalSpyFor(screen, "buttonClicked")
            var button = findChild(screen, "connectionButton")
            mouseClick(button)
            compare(clicked.count, 1)
            verify(!button.enabled)
            verify(button.spinning)
            mouseClick(button)
            compare(clicked.count, 1)
            tryCompare(button, "enabled", true, 1500)
            verify(!button.spinning)
            mouseClick(button)
            compare(clicked.count, 2)
        }

        function test_connectionScreenTexts() {
            var screen = createTemporaryObject(connectionComponent, mainWindow, {
                headerTextLabel: "There's been a problem…", bodyTextLabel: textOfLength(200) })
            compare(findChild(screen, "header").text, "There's been a problem…")
            compare(findChild(screen, "header").font.bold, true)
            compare(findChild(screen, "connectionButton").width, 210)
            compare(screen.buttonText, "Retry")
        }

        function test_connectionScreenExit() {
            var screen = createTemporaryObject(connectionComponent, mainWindow)
            screen.show()
            tryCompare(screen, "enabled", true)
            mainWindow.quitCount = 0
            var option = findChild(screen, "exitOption")
            verify(option !== null)
            mouseClick(option)
            verify(screen.exitAlert !== null, "no exit alert")
            mouseClick(findChild(screen.exitAlert, "exitCancelButton"))
            tryCompare(screen, "exitAlert", null)
            wait(50)   // the closed confirmation is deleted on the next turn of the event loop
            compare(mainWindow.quitCount, 0)
            mouseClick(findChild(screen, "exitOption"))
            mouseClick(findChild(screen.exitAlert, "exitAcceptButton"))
            compare(mainWindow.quitCount, 1)
        }

        function test_exitAlert() {
            var alert = createTemporaryObject(exitAlertComponent, mainWindow)
            var accepted = signalSpyFor(alert, "accepted")
            var rejected = signalSpyFor(alert, "rejected")
            mouseClick(findChild(alert, "exitAcceptButton"))
            mouseClick(findChild(alert, "exitCancelButton"))
            compare(accepted.count, 1)
            compare(rejected.count, 1)
            compare(findChild(alert, "exitAcceptButton").textValue, "Quit Workspace")
            compare(findChild(alert, "exitCancelButton").textValue, "Cancel")
        }

        function test_alertDialog() {
            var dialog = createTemporaryObject(alertComponent, mainWindow, { titleText: "Clear", text: "Clear the board?" })
            dialog.open()
            tryCompare(dialog, "opened", true)
            var closed = signalSpyFor(dialog, "dialogClosed")
            mouseClick(findChild(dialog.dialog, "alertOkButton"))
            compare(closed.count, 1)
            tryCompare(dialog, "visible", false)
            dialog.open()
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.dialog, "alertCloseButton"))
            compare(closed.count, 2)
        }

        function test_buttonStates() {
            var button = createTemporaryObject(buttonComponent, mainWindow, { textValue: "Go" })
            compare(button.visualState, "normal")
            verify(Qt.colorEqual(button.currentBackgroundColor, Items.ButtonPrimary.enabledState.backgroundColor))
            mousePress(button)
            compare(button.visualState, "pressed")
            verify(Qt.colorEqual(button.currentBackgroundColor, Items.ButtonPrimary.pressedState.backgroundColor))
            mouseRelease(button)
            button.enabled = false
            compare(button.visualState, "disabled")
            verify(Qt.colorEqual(button.currentBackgroundColor, Items.ButtonPrimary.disabledState.backgroundColor))
            verify(Qt.colorEqual(button.currentTextColor, Items.ButtonPrimary.disabledState.textColor))
        }

        function test_faderAnimator() {
            var target = createTemporaryObject(rectangleComponent, mainWindow)
            var fader = createTemporaryObject(faderComponent, mainWindow, { targetItem: target })
            var shown = signalSpyFor(fader, "shown")
            var hidden = signalSpyFor(fader, "hidden")
            fader.show()
            verify(target.visible)
            shown.wait(5000)
            compare(target.opacity, 1)
            fader.hide()
            verify(target.visible)
            hidden.wait(5000)
            compare(target.visible, false)
            compare(target.opacity, 0)
        }

        function test_visibleAnimator() {
            var target = createTemporaryObject(rectangleComponent, mainWindow)
            var animator = createTemporaryObject(visibleAnimatorComponent, mainWindow, { target: target })
            var stopped = signalSpyFor(animator, "stopped")
            animator.stateVisible = true
            verify(target.visible)
            stopped.wait(5000)
            compare(target.opacity, 1)
            animator.stateVisible = false
            stopped.wait(5000)
            compare(target.visible, false)
        }
    }
}
