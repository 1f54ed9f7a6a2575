import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/"
import "qrc:/strings.js" as Strings

// The sign-in screen: the splash signs in, a failed sign-in shows the error screen once the
// splash has closed, a proxy that fails ends the sign-in with -121 and the proxy's texts, and
// retry signs in again only while the hub is online.
Item {
    id: root
    width: 1920
    height: 1080

    // What the screen asks of the main window.
    Item {
        id: mainWindow
        property string uiScreen: "HomeScreen"
        property bool proxyErrorCatched: false
        property Item contentItem: root
        property Item connectionErrorWindow: null
    }

    QtObject {
        id: proxyControl
        signal proxyError(string error)
    }

    UiTestCase {
        name: "HubLogin"
        when: windowShown

        property var login: null

        function init() {
            NETWORK_CONTROL.isOnline = true
            mainWindow.proxyErrorCatched = false
            mainWindow.uiScreen = "HomeScreen"
            testSupport.setContextValue("PROXY_CONTROL", proxyControl)
            callLog.clear()
            login = createTemporaryObject(loginComponent, root, { animated: true })
            verify(login)
            tryVerify(function () { return callLog.count("hubConnectionManager.login") === 1 })
        }

        function errorScreen() {
            tryVerify(function () { return login.errorScreen !== null }, 3000, "the error screen is up once the splash has closed")
            var screen = login.errorScreen
            tryCompare(screen, "visible", true)
            return screen
        }

        function texts(screen) {
            return [findChild(screen, "header").text, findChild(screen, "body").text]
        }

        function test_signInErrorShowsTheErrorScreen() {
            var failed = signalSpyFor(login, "hubLoginError")
            hubConnectionManager.loginError(503)
            compare(failed.count, 1)
            var screen = errorScreen()
            compare(mainWindow.uiScreen, "ConnectionErrorScreen")
            compare(texts(screen), [Strings.TEXT_LOGIN_ERROR_HEADER, Strings.TEXT_LOGIN_ERROR])
            compare(login.errorCode, -1, "reset once shown")
        }

        function test_proxyError() {
            var failed = signalSpyFor(login, "hubLoginError")
            proxyControl.proxyError("Authentication incorrect")
            compare(callLog.count("hubConnectionManager.abortLogin"), 1)
            verify(mainWindow.proxyErrorCatched)
            compare(failed.count, 1)
            var screen = errorScreen()
            compare(texts(screen), [Strings.TEXT_PROXY_ERROR_HEADER, Strings.TEXT_PROXY_ERROR])
            // A second proxy error while the first is caught is not reported again.
            proxyControl.proxyError("Authentication incorrect")
            compare(callLog.count("hubConnectionManager.abortLogin"), 1)
            compare(failed.count, 1)
            // Until the proxy is confirmed, a later sign-in error keeps the proxy's texts.
            NETWORK_CONTROL.isOnline = true
            tryCompare(screen, "enabled", true)
            tryCompare(findChild(screen, "connectionButton"), "enabled", true, 3000)
            mouseClick(findChild(screen, "connectionButton"))
            tryVerify(function () { return callLog.count("hubConnectionManager.login") === 2 })
            hubConnectionManager.loginError(0)
            tryCompare(screen, "visible", true)
            compare(texts(screen), [Strings.TEXT_PROXY_ERROR_HEADER, Strings.TEXT_PROXY_ERROR])
        }

        function test_retryOnlyWhenOnline() {
            hubConnectionManager.loginError(0)
            var screen = errorScreen()
            NETWORK_CONTROL.isOnline = false
            callLog.clear()
            tryCompare(screen, "enabled", true)
            mouseClick(findChild(screen, "connectionButton"))
            wait(300)
            compare(callLog.count("hubConnectionManager.login"), 0)
            verify(screen.visible)
            NETWORK_CONTROL.isOnline = true
            tryCompare(findChild(screen, "connectionButton"), "enabled", true, 3000)
            mouseClick(findChild(screen, "connectionButton"))
            tryVerify(function () { return callLog.count("hubConnectionManager.login") === 1 }, 3000)
            tryCompare(screen, "visible", false)
            compare(mainWindow.uiScreen, "HomeScreen")
        }

        function test_signInDone() {
            var done = signalSpyFor(login, "hubLoginSuccessful")
            hubConnectionManager.loginOk("token-9")
            compare(done.count, 1)
            compare(callLog.lastArguments("hubServiceManager.setToken"), ["token-9"])
            hubConnectionManager.loginFullDone()
            tryCompare(login, "visible", false)
            verify(!login.errorScreen)
        }
    }

    Component {
        id: loginComponent
        HubLogin {}
    }
}
