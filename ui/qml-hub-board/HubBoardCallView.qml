import QtQuick 2.15
import QtGraphicalEffects 1.15
import KVRTC 1.0
import "qrc:/"
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-board/config-hub-board-call.js" as CallConfig

// The running call: the other room and the own camera, one large and one small, and the call's
// button bar. It ends itself on the controller's end-of-call signals and says why.
Item {
    id: view

    property bool remoteVideoEnabled: true
    property bool inWindow: false
    // The arrangement the user chose last.
    property string clickState: "initial"
    // The board host (inWorkspace, showMessage, the bottom bar); none outside a board.
    property var boardHost: null
    // True while the settings screen shows its audio and video section: the preview stays on.
    property bool settingsShowMedia: typeof mainWindow !== "undefined" && !!mainWindow && !!mainWindow.manageWindow
                                     && mainWindow.manageWindow.state === "audioVideo"

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var webrtc: typeof VoIP_SUPPORT !== "undefined" && VoIP_SUPPORT && typeof WEBRTC_CONNECTION !== "undefined"
                                  ? WEBRTC_CONNECTION : null
    readonly property bool cameraEnabled: webrtc ? webrtc.cameraEnabled : false
    readonly property var remoteSource: webrtc ? webrtc.videoSource : null
    readonly property var localSource: webrtc ? webrtc.localLittleCameraSink : null

    signal callFinished()

    // Text from another hub put into a rich-text message.
    function _escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    function _showMessage(text) {
        if (boardHost && boardHost.showMessage)
            boardHost.showMessage(text, true)
        else
            Logger.info("HubBoardCallView", "message without a board host:", text)
    }

    function _finish() {
        if (webrtc && !settingsShowMedia)
            webrtc.stopLocalCamera()
        callFinished()
    }

    function _arrange() {
        if (remoteVideoEnabled)
            state = cameraEnabled ? clickState : "initial"
        else if (cameraEnabled)
            state = "toogle"
    }

    function _hangUp() {
        if (connectionManager)
            connectionManager.closeCall()
        if (webrtc)
            webrtc.stopLocalCamera()
        if (boardHost && boardHost.inWorkspace) {
            if (boardHost.setBottomBarWorkspaceState)
                boardHost.setBottomBarWorkspaceState(true)
            else if (typeof mainWindow !== "undefined" && mainWindow && mainWindow.hubBottomBarComponent)
                mainWindow.hubBottomBarComponent.setWorkspaceState(true)
        }
        callFinished()
    }

    onRemoteVideoEnabledChanged: _arrange()
    onCameraEnabledChanged: _arrange()
    state: "initial"
    states: [
        State { name: "initial" },
        State { name: "toogle" }
    ]

    Rectangle {
        anchors.fill: parent
        color: CallConfig.callView.background
    }

    Item {
        id: fullArea
        objectName: "fullArea"
        anchors.fill: parent
        visible: view.cameraEnabled || view.remoteVideoEnabled
        VideoRenderer {
            objectName: "fullVideo"
            anchors.fill: parent
            fillMode: VideoRenderer.PreserveAspectCrop
            source: view.state === "toogle" ? view.localSource : view.remoteSource
        }
    }

    Item {
        id: smallArea
        objectName: "smallArea"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: Units.dp(view.inWindow ? CallConfig.callView.smallTopMarginInWindow : CallConfig.callView.smallTopMargin)
        anchors.rightMargin: Units.dp(view.inWindow ? CallConfig.callView.smallRightMarginInWindow : CallConfig.callView.smallRightMargin)
        width: Units.dp(view.inWindow ? CallConfig.callView.smallSizeInWindow : CallConfig.callView.smallSize)
        height: width
        visible: view.cameraEnabled && view.remoteVideoEnabled
        z: 1

        VideoRenderer {
            id: smallVideo
            objectName: "smallVideo"
            anchors.fill: parent
            fillMode: VideoRenderer.PreserveAspectCrop
            source: view.state === "toogle" ? view.remoteSource : view.localSource
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: smallVideo.width
                    height: smallVideo.height
                    radius: Units.dp(CallConfig.callView.smallRadius)
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                view.state = view.state === "initial" ? "toogle" : "initial"
                view.clickState = view.state
            }
        }
    }

    HubCallButtonsPanel {
        objectName: "callButtonsPanel"
        inWindow: view.inWindow
        z: 2
        audioEnabled: view.webrtc ? view.webrtc.micEnabled : true
        videoEnabled: view.cameraEnabled
        onToogleAudioEnable: if (view.webrtc) view.webrtc.toogleMic()
        onToogleVideoEnable: if (view.connectionManager) view.connectionManager.toogleCamera()
        onHangButtonClicked: view._hangUp()
    }

    Connections {
        target: view.connectionManager
        ignoreUnknownSignals: true
        function onCallCameraChanged(hubId, cameraEnabled) { view.remoteVideoEnabled = cameraEnabled }
        function onCallClosed(hubId) {
            view._showMessage(qsTr(Strings.TEXT_CALL_FINISHED_BY).arg(view._escaped(hubId)))
            view._finish()
        }
        function onCallRefused(hubId, code) {
            view._showMessage(qsTr(Strings.TEXT_CALL_REFUSED_BY).arg(view._escaped(hubId)))
            view._finish()
        }
        function onCallError(hubId, code) {
            view._showMessage(qsTr(Strings.TEXT_CALL_CONNECTION_ERROR))
            view._finish()
        }
    }
}
