import QtQuick 2.15
import "qrc:/components"
import "qrc:/config-hub.js" as Config

// Sign-in host as the sign-in screens run it: the splash spins, its first turn signs in, loginOk
// hands the token over, loginFullDone or loginError close the splash.
Item {
    id: host

    property var hubLogin: null

    signal loginSuccessful()
    signal loginError()
    signal signInStarted()

    function loadLoginComponent(animated) {
        callLog.record("login.loadLoginComponent", [animated])
        if (hubLogin)
            return
        hubLogin = splashComponent.createObject(mainWindow.contentItem, { spinning: animated })
    }

    function login() {
        callLog.record("login.login")
        hubConnectionManager.login()
    }

    function restartLoginProcess() {
        callLog.record("login.restartLoginProcess")
        if (NETWORK_CONTROL.isOnline && hubLogin)
            hubLogin.reset()
    }

    anchors.fill: parent

    Component {
        id: splashComponent
        HubSplashLoading {
            z: 500
            onAnimationPresented: {
                mainWindow.uiScreen = Config.UIScreen.HomeScreen
                host.signInStarted()
                hubConnectionManager.login()
            }
        }
    }

    Connections {
        target: hubConnectionManager
        function onLoginOk(token) {
            hubServiceManager.setToken(token)
            host.loginSuccessful()
        }
        function onLoginFullDone() {
            if (host.hubLogin)
                host.hubLogin.startCloseAnimation = true
        }
        function onLoginError() {
            if (host.hubLogin)
                host.hubLogin.startCloseAnimation = true
            host.loginError()
        }
    }
}
