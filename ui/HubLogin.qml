import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/config-hub.js" as Config

// The sign-in screen: the splash, whose first turn signs the hub in, and the full-window error
// screen shown once the splash has closed on a failed sign-in (an HTTP code, or -121 for a proxy
// that failed). Retry starts the splash again, only while the hub is online.
HubSplashLoading {
    id: login

    property bool animated: true
    // -1: none; any other value shows the error screen once the splash has closed.
    property int errorCode: -1
    property var errorScreen: null

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var networkControl: typeof NETWORK_CONTROL !== "undefined" ? NETWORK_CONTROL : null
    readonly property var proxyControl: typeof PROXY_SUPPORT !== "undefined" && !!PROXY_SUPPORT
                                        && typeof PROXY_CONTROL !== "undefined" ? PROXY_CONTROL : null

    signal hubLoginError()
    signal hubLoginSuccessful()
    // A sign-in is sent now, from the first turn of the splash, whatever started it.
    signal signInStarted()

    // The splash again from the start; its first turn signs in.
    function restart() {
        reset()
    }

    function _fail(code) {
        errorCode = code
        hubLoginError()
        startCloseAnimation = true
    }

    function _showErrorScreen() {
        if (!errorScreen) {
            errorScreen = errorScreenFactory.createObject(mainWindow.contentItem, { z: 400 })
        }
        mainWindow.uiScreen = Config.UIScreen.ConnectionErrorScreen
        errorScreen.show()
        var cause = mainWindow.proxyErrorCatched ? "proxy" : "service"
        console.info("HubLogin: the sign-in failed (code", errorCode + ", " + cause + "); the error screen is shown")
        TEST_MARKERS.mark("HubLogin.errorScreen", errorCode, cause)
        errorCode = -1
    }

    function _retry() {
        if (!networkControl || !networkControl.isOnline)
            return
        restart()
    }

    anchors.fill: parent
    spinning: animated

    onAnimationPresented: {
        mainWindow.uiScreen = Config.UIScreen.HomeScreen
        if (errorScreen)
            errorScreen.hide()
        signInStarted()
        if (connectionManager)
            connectionManager.login()
    }

    onClosed: {
        if (errorCode !== -1)
            _showErrorScreen()
    }

    Component.onDestruction: {
        if (errorScreen)
            errorScreen.destroy()
    }

    Connections {
        target: login.connectionManager
        ignoreUnknownSignals: true
        function onLoginOk(token) {
            if (login.serviceManager)
                login.serviceManager.setToken(token)
            login.hubLoginSuccessful()
        }
        function onLoginFullDone() {
            login.startCloseAnimation = true
        }
        function onLoginError(httpErrorCode) {
            login._fail(httpErrorCode)
        }
    }

    // A proxy that fails during sign-in ends it; the settings screen marks the errors it reports
    // itself, and a second one is not reported again.
    Connections {
        target: login.proxyControl
        ignoreUnknownSignals: true
        function onProxyError(error) {
            if (mainWindow.proxyErrorCatched)
                return
            if (login.connectionManager)
                login.connectionManager.abortLogin()
            mainWindow.proxyErrorCatched = true
            login._fail(-121)
        }
    }

    Component {
        id: errorScreenFactory
        HubInternetConnectionScreen {
            objectName: "loginErrorScreen"
            buttonText: qsTr(Strings.BUTTON_RETRY)
            headerTextLabel: mainWindow.proxyErrorCatched ? qsTr(Strings.TEXT_PROXY_ERROR_HEADER) : qsTr(Strings.TEXT_LOGIN_ERROR_HEADER)
            bodyTextLabel: mainWindow.proxyErrorCatched ? qsTr(Strings.TEXT_PROXY_ERROR) : qsTr(Strings.TEXT_LOGIN_ERROR)
            onButtonClicked: login._retry()
        }
    }
}
