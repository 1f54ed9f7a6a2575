import QtQuick 2.15
import QtTest 1.15

// A lost connection to the services: over an open workspace, and anywhere else.
Item {
    MainWindowTestCase {
        name: "MainConnection"

        function init() {
            openMainWindow()
            signIn()
        }

        function connectionScreenIn(item) {
            for (var i = 0; i < item.children.length; ++i)
                if (item.children[i].headerTextLabel !== undefined)
                    return item.children[i]
            return null
        }

        function test_lostDuringAWorkspace() {
            CANVAS_MANAGER.currentCanvasId = "ws-5"
            hubConnectionManager.workspaceOpen("ws-5")
            compare(win.uiScreen, "CommunicationScreen")
            callLog.clear()
            hubConnectionManager.servicesConnectionError()
            compare(win.uiScreen, "ConnectionErrorScreen")
            compare(calls(), [], "nothing closes before the user confirms")
            var screen = connectionScreenIn(win.hubBoardComponent)
            verify(screen !== null, "shown over the board")
            compare(win.connectionErrorWindow, screen)
            compare(screen.headerTextLabel, "We have lost connection with our servers")
            compare(screen.bodyTextLabel, "Your workspace has been auto saved and can be accessed when a connection can be re-established")
            compare(screen.buttonText, "OK")
            tryCompare(screen, "enabled", true)

            NETWORK_CONTROL.isOnline = false
            mouseClick(findChild(screen, "connectionButton"))
            compare(calls(), [], "offline, the button does nothing")
            verify(screen.visible)

            NETWORK_CONTROL.isOnline = true
            tryCompare(findChild(screen, "connectionButton"), "enabled", true, 2000)
            mouseClick(findChild(screen, "connectionButton"))
            compare(calls().slice(0, 5), ["hubConnectionManager.closeWorkspace", "canvasManager.closeCanvas", "board.closeSession",
                                          "login.restartLoginProcess", "hubConnectionManager.login"])
            compare(callLog.lastArguments("hubConnectionManager.closeWorkspace"), ["ws-5"])
            compare(callLog.lastArguments("canvasManager.closeCanvas"), ["ws-5"])
            compare(callLog.lastArguments("board.closeSession"), [false])
            compare(win.hubHomeScreenComponent.screenState, "unused")
            tryVerify(function () { return connectionScreenIn(win.hubBoardComponent) === null }, 1000, "destroyed when hidden")
        }

        // The exit confirmation over the error screen dims what lies beneath it, as the other
        // dialogs do: the error's text and button no longer show through its box.
        function test_exitConfirmationOverTheErrorScreen() {
            CANVAS_MANAGER.currentCanvasId = "ws-5"
            hubConnectionManager.workspaceOpen("ws-5")
            hubConnectionManager.servicesConnectionError()
            var screen = connectionScreenIn(win.hubBoardComponent)
            tryCompare(screen, "enabled", true)
            tryCompare(screen, "opacity", 1)
            mouseClick(findChild(screen, "exitOption"))
            var alert = screen.exitAlert
            verify(alert !== null)

            // The confirmation's box, with the error screen beneath it and without.
            var left = Math.round(win.contentItem.width / 2 - win.dp(200)) + 4
            var top = Math.round(win.contentItem.height / 2 - win.dp(100)) + 4
            var right = Math.round(win.contentItem.width / 2 + win.dp(200)) - 4
            var bottom = Math.round(win.contentItem.height / 2 + win.dp(100)) - 4
            waitForRendering(win.contentItem, 2000)
            var over = grabImage(win.contentItem)
            screen.opacity = 0
            waitForRendering(win.contentItem, 2000)
            var alone = grabImage(win.contentItem)
            var largest = 0
            for (var y = top; y < bottom; y += 2) {
                for (var x = left; x < right; x += 2) {
                    largest = Math.max(largest, Math.abs(over.red(x, y) - alone.red(x, y)),
                                       Math.abs(over.green(x, y) - alone.green(x, y)),
                                       Math.abs(over.blue(x, y) - alone.blue(x, y)))
                }
            }
            verify(largest < 16, "the error screen shows through the confirmation by " + largest)

            findChild(alert, "exitCancelButton").clicked()
            compare(screen.exitAlert, null)
        }

        // Elsewhere the sign-in starts again by itself, after a pause that grows with each loss in
        // a row (the program's own: 5 s, 15 s, then 30 s each time; shortened here) and starts
        // afresh once a sign-in reaches the XMPP server.
        function test_lostElsewhere() {
            compare(win.connectionRetryDelays, [5000, 15000, 30000])
            win.connectionRetryDelays = [200, 600, 1000]
            var screens = []
            var record = function () { screens.push(win.uiScreen) }
            win.uiScreenChanged.connect(record)
            callLog.clear()
            hubConnectionManager.servicesConnectionError()
            win.uiScreenChanged.disconnect(record)
            compare(screens[0], "ConnectionErrorScreen")
            compare(connectionScreenIn(win.hubBoardComponent), null)
            compare(calls(), [], "not at once")
            tryCompare(win.hubHomeScreenComponent, "visible", false, 10000)
            verify(calls().indexOf("login.restartLoginProcess") >= 0)

            // The pause a loss sets is read from when it is due, which the loss sets by the wall
            // clock between the two readings around it: a busy machine can delay the sign-in, not
            // that. The sign-in then comes no earlier than the pause.
            var pauseAfter = function () {
                callLog.clear()
                var before = Date.now()
                hubConnectionManager.servicesConnectionError()
                var after = Date.now()
                var due = win.connectionRetryDueAt
                tryVerify(function () { return calls().indexOf("login.restartLoginProcess") >= 0 }, 10000)
                var waited = Date.now() - before
                verify(waited >= due - after, "the sign-in came " + waited + " ms after the loss, before its pause ended")
                return { shortest: due - after, longest: due - before }
            }
            var isPause = function (pause, expected) {
                return pause.shortest <= expected && expected <= pause.longest
            }
            var second = pauseAfter()
            verify(isPause(second, 600), "the second loss in a row waits longer: " + JSON.stringify(second))
            var third = pauseAfter()
            verify(isPause(third, 1000), "the third waits the longest: " + JSON.stringify(third))
            var fourth = pauseAfter()
            verify(isPause(fourth, 1000), "and so does every later one: " + JSON.stringify(fourth))
            hubConnectionManager.loginFullDone()
            var afresh = pauseAfter()
            verify(isPause(afresh, 200), "a sign-in that got through starts the pauses afresh: " + JSON.stringify(afresh))
        }

        // A sign-in started otherwise while a retry waits (the error screen's Retry, say) takes its
        // place: the hub does not sign in a second time when the pause ends.
        function test_signInStartedOtherwiseEndsThePause() {
            win.connectionRetryDelays = [400, 400, 400]
            callLog.clear()
            hubConnectionManager.servicesConnectionError()
            win.hubLoginComponent.signInStarted()
            wait(900)
            compare(calls().indexOf("login.restartLoginProcess"), -1)

            hubConnectionManager.servicesConnectionError()
            hubConnectionManager.loginFullDone()
            wait(900)
            compare(calls().indexOf("login.restartLoginProcess"), -1, "nor after a sign-in that got through")
        }

        // The pause is kept by the wall clock: a timer that fires early (QML's timers follow the
        // animation clock, which can run ahead of it) waits for the rest.
        function test_aPauseEndedEarlyWaitsForTheRest() {
            win.connectionRetryDelays = [700, 700, 700]
            callLog.clear()
            var started = Date.now()
            hubConnectionManager.servicesConnectionError()
            win._onConnectionRetryDue()
            compare(calls().indexOf("login.restartLoginProcess"), -1, "not before the pause is over")
            tryVerify(function () { return calls().indexOf("login.restartLoginProcess") >= 0 }, 3000)
            verify(Date.now() - started >= 650, "after " + (Date.now() - started) + " ms")
        }

        function test_restartConnectionProcess() {
            win.hubHomeScreenComponent.visible = true
            win.hubHomeScreenComponent.screenState = "initial"
            win.restartConnectionProcess()
            compare(win.hubHomeScreenComponent.visible, false)
            compare(win.hubHomeScreenComponent.screenState, "unused")
            compare(calls()[0], "login.restartLoginProcess")
        }
    }
}
