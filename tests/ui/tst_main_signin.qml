import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import "qrc:/components"

// Start and sign-in: the order of the calls, a new "Untitled workspace" after every sign-in,
// also after a lost connection, and the design pixels of the window.
Item {
    MainWindowTestCase {
        name: "MainSignIn"

        function init() {
            openMainWindow()
        }

        function test_launch() {
            verify(win.isCompleted)
            compare(win.uiScreen, "HomeScreen")
            compare(win.viewContainer.objectName, "viewItem")
            compare(calls().slice(0, 3), ["bottomBar.loadBottomBarComponent", "login.loadLoginComponent",
                                          "hubConnectionManager.login"])
            compare(callLog.lastArguments("login.loadLoginComponent"), [true])
            compare(win.openingWS, false)
            compare(win.closingApp, false)
            compare(win.loadingItems, false)
            compare(win.proxyErrorCatched, false)
            compare(win.updateVersionAvailable, "")
            compare(win.devicesPaths, [])
            compare(win.title, "")
            compare(win.flags & Qt.FramelessWindowHint, Qt.FramelessWindowHint)
            verify(Qt.colorEqual(win.color, "#262a3b"))
        }

        function test_signInOrder() {
            callLog.clear()
            hubConnectionManager.loginOk("token-1")
            compare(calls(), ["hubServiceManager.setToken", "workspacesListControl.retrieveWorkspaces",
                              "hubConnectionManager.xmppConnect"])
            compare(callLog.lastArguments("hubServiceManager.setToken"), ["token-1"])
            callLog.clear()
            hubConnectionManager.loginFullDone()
            compare(calls(), ["home.loadHomeScreenComponent", "canvasManager.createWhiteboard"])
            compare(callLog.lastArguments("canvasManager.createWhiteboard"), ["Untitled workspace"])
            compare(win.uiScreen, "HomeScreen")
        }

        // The log says what a sign-in did about the workspace, in a line of its own, with the
        // console output configured as the program configures it; no debug line of the window's.
        function test_signInIsLogged_data() {
            return [
                { tag: "nothing open", canvasId: "", opening: false, line: "Main: signed in; a new workspace is started" },
                { tag: "workspace open", canvasId: "ws-open", opening: false, line: "Main: signed in; the open workspace stays" },
                { tag: "workspace being opened", canvasId: "", opening: true, line: "Main: signed in; the open workspace stays" }
            ]
        }

        function test_signInIsLogged(data) {
            CANVAS_MANAGER.currentCanvasId = data.canvasId
            win.openingWS = data.opening
            testSupport.setContextValue("LOGGER_CONFIG", { enable: true, all: { a: true } })
            testSupport.recordMessages()
            hubConnectionManager.loginFullDone()
            testSupport.setContextValue("LOGGER_CONFIG", { enable: false })
            var messages = testSupport.messages()
            CANVAS_MANAGER.currentCanvasId = ""
            win.openingWS = false
            var signIns = messages.filter(function (message) { return message.indexOf("Main: signed in") === 0 })
            compare(signIns, [data.line], messages.join("\n"))
            var debugLines = messages.filter(function (message) { return message.indexOf("Main.on") === 0 })
            compare(debugLines, [], messages.join("\n"))
        }

        function test_everySignInMakesANewWorkspace() {
            hubConnectionManager.loginOk("token-1")
            hubConnectionManager.loginFullDone()
            callLog.clear()
            // A second sign-in finds the home screen made and only refreshes it.
            hubConnectionManager.loginFullDone()
            compare(calls(), ["home.checkForUpdate", "home.loadBoardComponent", "canvasManager.createWhiteboard"])
            compare(callLog.lastArguments("canvasManager.createWhiteboard"), ["Untitled workspace"])
            compare(win.hubHomeScreenComponent.visible, false, "the home screen stays hidden in this build")
            compare(win.hubHomeScreenComponent.screenState, "updateAlert")
        }

        // The XMPP connection comes back by itself while a workspace is open (or being opened):
        // that workspace stays, and no draft is left behind on the service.
        function test_reconnectionKeepsTheOpenWorkspace_data() {
            return [
                { tag: "workspace open", canvasId: "ws-open", opening: false },
                { tag: "workspace being opened", canvasId: "", opening: true }
            ]
        }

        function test_reconnectionKeepsTheOpenWorkspace(data) {
            hubConnectionManager.loginOk("token-1")
            hubConnectionManager.loginFullDone()
            CANVAS_MANAGER.currentCanvasId = data.canvasId
            win.openingWS = data.opening
            callLog.clear()
            hubConnectionManager.loginFullDone()
            compare(callLog.count("canvasManager.createWhiteboard"), 0)
            compare(callLog.count("canvasManager.closeCanvas"), 0)
            CANVAS_MANAGER.currentCanvasId = ""
            win.openingWS = false
            hubConnectionManager.loginFullDone()
            compare(callLog.count("canvasManager.createWhiteboard"), 1, "with nothing open a new workspace is made")
        }

        function test_signInAgainAfterALostConnection() {
            win.connectionRetryDelays = [50]
            hubConnectionManager.loginOk("token-1")
            hubConnectionManager.loginFullDone()
            callLog.clear()
            var screens = []
            var record = function () { screens.push(win.uiScreen) }
            win.uiScreenChanged.connect(record)
            hubConnectionManager.servicesConnectionError()
            tryCompare(screens, "length", 2, 2000)
            win.uiScreenChanged.disconnect(record)
            compare(screens, ["ConnectionErrorScreen", "HomeScreen"], "the splash's first turn signs in again, after the pause")
            compare(win.hubHomeScreenComponent.visible, false)
            compare(win.hubHomeScreenComponent.screenState, "unused")
            compare(calls(), ["login.restartLoginProcess", "hubConnectionManager.login"])
            hubConnectionManager.loginOk("token-2")
            hubConnectionManager.loginFullDone()
            compare(callLog.count("canvasManager.createWhiteboard"), 1)
            compare(callLog.lastArguments("canvasManager.createWhiteboard"), ["Untitled workspace"])
        }

        // Offline, the pause ends in another pause rather than in a sign-in that cannot start
        // (and then never would): once online, the next pause ends in the sign-in.
        function test_offlineRestartWaits() {
            win.connectionRetryDelays = [50, 200, 200]
            NETWORK_CONTROL.isOnline = false
            callLog.clear()
            hubConnectionManager.servicesConnectionError()
            wait(800)
            compare(calls(), [], "offline, no sign-in")
            NETWORK_CONTROL.isOnline = true
            tryVerify(function () { return calls().length > 0 }, 1000, "back online, the next pause ends in a sign-in")
            compare(calls().slice(0, 1), ["login.restartLoginProcess"])
        }

        function test_designPixels_data() {
            return [
                { tag: "1920 x 1080", width: 1921, height: 1081, factor: 1081 / 1080 },
                { tag: "1920 x 1200", width: 1921, height: 1201, factor: 1201 / 1080 },
                { tag: "3840 x 2160", width: 3841, height: 2161, factor: 2161 / 1080 }
            ]
        }

        // The window is one pixel larger than the screen each way; the larger ratio wins.
        function test_designPixels(data) {
            compare(win.width, Screen.width + 1)
            compare(win.height, Screen.height + 1)
            win.width = data.width
            win.height = data.height
            tryCompare(win, "width", data.width)
            fuzzyCompare(win.scale(), data.factor, 1e-9)
            fuzzyCompare(win.dp(1080), 1080 * data.factor, 1e-9)
            fuzzyCompare(win.dp(24), 24 * data.factor, 1e-9)
            // The shared widgets scale with the window too, once it has its new size.
            tryCompare(Units, "surfaceHeight", data.height)
            compare(Units.surfaceWidth, data.width)
            fuzzyCompare(Units.scale, data.factor, 1e-9)
            fuzzyCompare(Units.dp(24), win.dp(24), 1e-9)
        }

        function test_dp24On4k() {
            win.width = 3841
            win.height = 2161
            tryCompare(win, "height", 2161)
            fuzzyCompare(win.dp(24), 48, 0.05)
        }
    }
}
