import QtQuick 2.15

// Host of the sign-in screen, made once by the main window: the splash that signs the hub in and
// the error screen of a failed sign-in.
Item {
    id: host

    property var hubLogin: null
    readonly property var networkControl: typeof NETWORK_CONTROL !== "undefined" ? NETWORK_CONTROL : null

    signal loginError()
    signal loginSuccessful()
    signal signInStarted()

    // Makes the sign-in screen once; later calls change nothing.
    function loadLoginComponent(showAnimation) {
        if (hubLogin)
            return
        hubLogin = loginFactory.createObject(mainWindow.contentItem, { animated: showAnimation, z: 500 })
        hubLogin.hubLoginError.connect(host.loginError)
        hubLogin.hubLoginSuccessful.connect(host.loginSuccessful)
        hubLogin.signInStarted.connect(host.signInStarted)
    }

    // Signs in again through the splash, only while the hub is online.
    function restartLoginProcess() {
        if (!networkControl || !networkControl.isOnline)
            return
        if (!hubLogin)
            loadLoginComponent(true)
        else
            hubLogin.restart()
    }

    anchors.fill: parent

    Component {
        id: loginFactory
        HubLogin {}
    }
}
