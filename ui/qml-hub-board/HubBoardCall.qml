import QtQuick 2.15
import "qrc:/components"
import "qrc:/"
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-board/config-hub-board-call.js" as CallConfig

// The call inside the board host: the start-call screen while a call is prepared, the call view
// during the call; over an open workspace both live in the floating call window, which can be
// maximized (with a panel to restore it) or minimized.
Item {
    id: host

    property bool maximized: false
    property bool minimized: false
    property bool forceHiddenView: false
    // The board host: inWorkspace, inCall, waitingCall, isCalling (writable), showErrorMessage,
    // boardScreenState, showMessage(text, withTimeout) and the bottom bar's workspace state.
    property var boardHost: parent && parent.inCall !== undefined ? parent : null
    // True while the settings screen shows its audio and video section.
    property bool settingsShowMedia: typeof mainWindow !== "undefined" && !!mainWindow && !!mainWindow.manageWindow
                                     && mainWindow.manageWindow.state === "audioVideo"

    readonly property bool inWorkspace: !!boardHost && !!boardHost.inWorkspace
    readonly property bool inCall: !!boardHost && !!boardHost.inCall
    readonly property bool waitingCall: !!boardHost && !!boardHost.waitingCall
    readonly property bool isCalling: !!boardHost && !!boardHost.isCalling
    readonly property bool windowPresent: inWorkspace && !maximized && !minimized && (inCall || waitingCall) && !forceHiddenView
    readonly property alias startVideoCall: startScreen
    readonly property alias callView: viewLoader.item
    readonly property alias callWindow: callWindowItem

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var webrtc: typeof VoIP_SUPPORT !== "undefined" && VoIP_SUPPORT && typeof WEBRTC_CONNECTION !== "undefined"
                                  ? WEBRTC_CONNECTION : null

    signal callFinished()
    signal newCallCanceled()

    function _setBottomBarWorkspaceState(value) {
        if (boardHost && boardHost.setBottomBarWorkspaceState)
            boardHost.setBottomBarWorkspaceState(value)
        else if (typeof mainWindow !== "undefined" && mainWindow && mainWindow.hubBottomBarComponent)
            mainWindow.hubBottomBarComponent.setWorkspaceState(value)
    }

    anchors.fill: parent
    visible: inCall || isCalling

    onIsCallingChanged: {
        if (!isCalling)
            return
        if (webrtc) {
            webrtc.cameraEnabled = true
            webrtc.micEnabled = true
        }
        startScreen.updateWebRtcWithMediaControl()
        // From a workspace the call goes to the hub it was joined through, unless changed.
        if (inWorkspace && connectionManager)
            startScreen.field.value = connectionManager.joinhubidOtherpeer
        if (webrtc)
            webrtc.startLocalCamera()
        maximized = false
        minimized = false
        forceHiddenView = false
    }

    // A call that ends as it is shown (minimized or maximized) leaves nothing of that behind: the
    // top panel offers no call back, and the next call comes in its window.
    onInCallChanged: {
        if (inCall)
            return
        minimized = false
        if (maximized) {
            maximized = false
            _setBottomBarWorkspaceState(true)
        }
    }

    HubBoardCallContainer {
        id: callWindowItem
        objectName: "callWindow"
        visible: host.windowPresent
        inCall: host.inCall
        z: 10
        onMaximized: {
            host.maximized = true
            host.minimized = false
            host._setBottomBarWorkspaceState(false)
        }
        onMinimized: {
            host.minimized = true
            host.maximized = false
        }
    }

    HubStartVideoCall {
        id: startScreen
        objectName: "startVideoCall"
        parent: host.windowPresent ? callWindowItem.container : host
        anchors.fill: parent
        inWindow: host.windowPresent
        boardHost: host.boardHost
        visible: host.isCalling && !host.inCall && !(host.boardHost && host.boardHost.showErrorMessage)
        enabled: visible
        onBackButtonClicked: {
            isConnecting = false
            host.newCallCanceled()
        }
        onCallEstablished: {
            if (host.boardHost)
                host.boardHost.isCalling = false
            isConnecting = false
        }
    }

    Loader {
        id: viewLoader
        objectName: "callViewLoader"
        active: host.inCall
        parent: host.inWorkspace && !host.maximized ? callWindowItem.container : host
        anchors.fill: parent
        visible: !(host.inWorkspace && host.minimized) && !host.isCalling && !host.forceHiddenView
        sourceComponent: HubBoardCallView {
            inWindow: host.inWorkspace && !host.maximized
            boardHost: host.boardHost
            settingsShowMedia: host.settingsShowMedia
            onCallFinished: {
                if (host.boardHost)
                    host.boardHost.isCalling = false
                if (host.webrtc && !host.settingsShowMedia)
                    host.webrtc.stopLocalCamera()
                host.callFinished()
            }
        }
    }

    // Restores a maximized call into its window.
    Rectangle {
        objectName: "restorePanel"
        visible: host.maximized && host.inWorkspace && host.inCall
        x: Units.dp(CallConfig.restorePanel.leftMargin)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(CallConfig.restorePanel.bottomMargin)
        width: Units.dp(CallConfig.restorePanel.size)
        height: width
        radius: Units.dp(CallConfig.restorePanel.radius)
        color: Qt.rgba(24 / 255, 24 / 255, 28 / 255, CallConfig.restorePanel.opacity)
        z: 11
        Image {
            anchors.centerIn: parent
            width: Units.dp(Assets.ICON_COLLAPSE.width)
            height: Units.dp(Assets.ICON_COLLAPSE.height)
            source: Assets.ICON_COLLAPSE.asset
            sourceSize: Qt.size(width, height)
        }
        MouseArea {
            anchors.fill: parent
            onPressed: {
                host.maximized = !host.maximized
                host.minimized = false
                host._setBottomBarWorkspaceState(true)
            }
        }
    }
}
