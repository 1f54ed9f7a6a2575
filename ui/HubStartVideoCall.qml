import QtQuick 2.15
import Hub 1.0
import KVRTC 1.0
import "qrc:/components"
import "qrc:/qml-hub-recents"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-start-videocall.js" as Config

// The user picks or types the Workspace ID of another hub and calls it; while the other hub is
// rung the screen shows it with the call's button bar. The call host places it full-size or
// inside the floating call window and hides it once the call is established.
Item {
    id: screen

    property bool expanded: false
    property bool inWindow: false
    property bool isConnecting: false
    // The call button spins from the press until the controller has found the hub.
    property bool searching: false
    property string hubName: ""
    property string hubId: ""
    property var localBigCameraSink: webrtc ? webrtc.localBigCameraSink : null
    property int numVideoDevices: -1
    readonly property bool istherecamera: numVideoDevices !== 0
    // The board host (inWorkspace, showMessage); none outside a board.
    property var boardHost: null
    // Who holds the board's screen state: the board host itself, else the main window's board
    // component.
    property var stateHolder: boardHost && boardHost.boardScreenState !== undefined ? boardHost
                              : (typeof mainWindow !== "undefined" && mainWindow && mainWindow.hubBoardComponent ? mainWindow.hubBoardComponent : null)
    // The program's timer type (tests run it on their own clock).
    property var callTimer: null
    readonly property alias field: hubIdField

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var webrtc: typeof VoIP_SUPPORT !== "undefined" && VoIP_SUPPORT && typeof WEBRTC_CONNECTION !== "undefined"
                                  ? WEBRTC_CONNECTION : null
    readonly property var mediaControl: typeof MEDIA_CONTROL !== "undefined" ? MEDIA_CONTROL : null
    readonly property var recentsControl: typeof RECENTS_LIST_CONTROL !== "undefined" ? RECENTS_LIST_CONTROL : null
    readonly property var recentsModel: typeof RECENTS_LIST_MODEL !== "undefined" ? RECENTS_LIST_MODEL : null
    readonly property int callStatus: connectionManager ? connectionManager.callStatus : ConnectionManager.CALL_STATUS_NONE
    readonly property bool inWorkspace: !!boardHost && !!boardHost.inWorkspace

    signal backButtonClicked()
    signal callEstablished(string hubId, string hubName)

    anchors.fill: parent

    // The stored device choices go to the call bridge; the camera count arrives later.
    function updateWebRtcWithMediaControl() {
        numVideoDevices = -1
        if (!webrtc)
            return
        webrtc.refreshVideoDevices()
        if (!mediaControl)
            return
        webrtc.changeRecordingAudioDevice(mediaControl.audioInput)
        webrtc.changePlayoutAudioDevice(mediaControl.audioOutput)
        webrtc.changeVideoDevice(mediaControl.videoInput)
        webrtc.changeVideoResolution(mediaControl.videoInput, mediaControl.videoResolution)
    }

    function checkWorkspaceCallState() {
        if (inWorkspace && stateHolder && stateHolder.boardScreenState === "calling")
            stateHolder.boardScreenState = "initial"
    }

    function _showMessage(text, withTimeout) {
        if (boardHost && boardHost.showMessage)
            boardHost.showMessage(text, withTimeout)
        else
            Logger.info("HubStartVideoCall", "message without a board host:", text)
    }

    function _stopTimer() {
        if (callTimer)
            callTimer.stop()
    }

    function _call() {
        if (!callButton.enabled)
            return
        var value = hubIdField.value.trim()
        if (serviceManager && value === serviceManager.hubId) {
            hubIdField.errorText = qsTr(Strings.TEXT_CALL_OWN_HUB_ID)
            return
        }
        hubIdField.errorText = ""
        searching = true
        updateWebRtcWithMediaControl()
        if (connectionManager)
            connectionManager.callToHub(value)
        if (callTimer)
            callTimer.start()
        if (stateHolder)
            stateHolder.boardScreenState = "calling"
    }

    function _clearField() {
        hubIdField.value = ""
        hubIdField.errorText = ""
    }

    function _back() {
        _stopTimer()
        isConnecting = false
        searching = false
        _clearField()
        if (webrtc)
            webrtc.stopLocalCamera()
        recents.unselectCurrent()
        if (inWorkspace && stateHolder)
            stateHolder.boardScreenState = "initial"
        backButtonClicked()
    }

    function _hangUp() {
        _stopTimer()
        if (connectionManager)
            connectionManager.closeCall()
        if (webrtc)
            webrtc.stopLocalCamera()
        isConnecting = false
        searching = false
        _clearField()
        backButtonClicked()
        checkWorkspaceCallState()
    }

    function _onTimeout() {
        _showMessage(qsTr(Strings.TEXT_CALL_TIMEOUT), true)
        // The preview stays live: the user may call again at once.
        if (connectionManager)
            connectionManager.closeCall(false)
        isConnecting = false
        searching = false
    }

    Component.onCompleted: {
        var body = "interval: " + Config.startVideoCall.callTimeout + "; repeat: false"
        try {
            callTimer = Qt.createQmlObject("import Canvas 1.0; MyTimer { " + body + " }", screen, "CallTimer")
        } catch (error) {
            callTimer = Qt.createQmlObject("import QtQuick 2.15; Timer { " + body + " }", screen, "CallTimer")
        }
        callTimer.triggered.connect(_onTimeout)
        if (inWorkspace && connectionManager)
            hubIdField.value = connectionManager.joinhubidOtherpeer
        updateWebRtcWithMediaControl()
    }

    // Nothing behind the screen takes input.
    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }

    Rectangle {
        anchors.fill: parent
        color: Config.startVideoCall.viewfinderColor
    }

    Item {
        id: viewfinder
        objectName: "viewfinder"
        anchors.fill: parent
        visible: screen.webrtc ? screen.webrtc.cameraEnabled : false
        VideoRenderer {
            anchors.fill: parent
            fillMode: VideoRenderer.PreserveAspectCrop
            source: screen.localBigCameraSink
        }
        Rectangle {
            anchors.fill: parent
            color: Config.startVideoCall.viewfinderColor
            opacity: Config.startVideoCall.viewfinderOpacity
        }
    }

    Item {
        id: entry
        anchors.fill: parent
        visible: !screen.isConnecting

        Item {
            id: slider
            anchors.fill: parent
            property real shift: screen.expanded ? Units.dp(Config.startVideoCall.expandedLeftMargin - Config.startVideoCall.titleLeftMargin) : 0
            Behavior on shift {
                NumberAnimation {
                    id: slideAnimation
                    duration: Config.startVideoCall.expandDuration
                    easing.type: screen.expanded ? Easing.OutQuad : Easing.Linear
                }
            }

            Text {
                objectName: "title"
                x: Units.dp(Config.startVideoCall.titleLeftMargin) + slider.shift
                y: Units.dp(Config.startVideoCall.titleTopMargin)
                visible: !screen.inWindow
                text: qsTr(Strings.LABEL_START_VIDEO_CALL)
                textFormat: Text.PlainText
                color: Colors.textPrimaryColor
                font.family: "Montserrat"
                font.weight: Font.Light
                font.pixelSize: Units.dp(Config.startVideoCall.titleFontSize)
            }

            HubButton {
                objectName: "backButton"
                x: Units.dp(screen.inWindow ? 12 : Config.startVideoCall.backMargin) + slider.shift
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Units.dp(screen.inWindow ? 12 : Config.startVideoCall.backMargin)
                width: Units.dp(Config.startVideoCall.backWidth)
                height: Units.dp(Config.startVideoCall.backHeight)
                textValue: "< " + qsTr(Strings.BUTTON_BACK)
                backgroundColor: "transparent"
                borderColor: Colors.textPrimaryColor
                textColor: Colors.textPrimaryColor
                onClicked: screen._back()
            }
        }

        HubRecentsView {
            id: recents
            objectName: "recents"
            visible: !screen.inWindow && listView.count > 0
                     && screen.callStatus !== ConnectionManager.CALL_STATUS_CALLING
                     && screen.callStatus !== ConnectionManager.CALL_STATUS_CONNECTING
            modelDescriptor: screen.recentsModel
            isExpanded: screen.expanded
            onHubIdSelected: hubIdField.value = hubId
            onHubIdUnselected: {
                if (!slideAnimation.running)
                    hubIdField.value = ""
            }
            onHubIdEditing: hubIdField.value = ""
            onDeleteHubIdClicked: {
                if (screen.recentsControl)
                    screen.recentsControl.deleteEntry(index)
            }
            onExpandListClicked: screen.expanded = !screen.expanded
            onListCountChanged: {
                if (count <= 3)
                    screen.expanded = false
            }
        }

        HubTextfield {
            id: hubIdField
            objectName: "hubIdField"
            x: screen.inWindow ? (parent.width - width) / 2 : Units.dp(Config.startVideoCall.fieldX)
            y: screen.inWindow ? Units.dp(40) : Units.dp(Config.startVideoCall.fieldY)
            width: Math.min(Units.dp(Config.startVideoCall.fieldWidth), parent.width - Units.dp(24))
            boldLabel: true
            labelText: qsTr(Strings.TEXTFIELD_HUB_ID)
            placeholderText: qsTr(Strings.PLACEHOLDER_ENTER_HUB_ID_CALL)
            errorTextAlignment: Text.AlignLeft
            validator: RegExpValidator { regExp: /[0-9]*/ }
        }

        // Return and Enter press the call button when it is enabled.
        Connections {
            target: hubIdField.input
            function onAccepted() { screen._call() }
        }

        HubButton {
            id: callButton
            objectName: "callButton"
            anchors.horizontalCenter: hubIdField.horizontalCenter
            y: hubIdField.y + hubIdField.calculatedHeight + Units.dp(Config.startVideoCall.buttonTopSpacing)
            width: Units.dp(Config.startVideoCall.buttonWidth)
            height: Units.dp(Config.startVideoCall.buttonHeight)
            enabled: hubIdField.length >= Config.startVideoCall.minimumIdLength && !screen.searching
            spinning: screen.searching
            textValue: qsTr(Strings.BUTTON_CALL_HUB)
            onClicked: screen._call()
        }
    }

    // The called hub while it rings: its name comes from it and is shown as plain text.
    Text {
        objectName: "callingHubName"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Units.dp(screen.inWindow ? Config.callingLabels.nameTopMarginInWindow : Config.callingLabels.nameTopMargin)
        width: Math.min(implicitWidth, parent.width - Units.dp(24))
        elide: Text.ElideRight
        visible: screen.isConnecting
        text: screen.hubName
        textFormat: Text.PlainText
        color: Colors.textPrimaryColor
        font.family: "Montserrat"
        font.bold: true
        font.pixelSize: Units.dp(Config.callingLabels.nameFontSize)
    }
    Text {
        objectName: "callingHubId"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Units.dp(screen.inWindow ? Config.callingLabels.idTopMarginInWindow : Config.callingLabels.idTopMargin)
        visible: screen.isConnecting
        text: qsTr(Strings.LABEL_HUB_ID) + ": " + hubIdField.value
        textFormat: Text.PlainText
        color: Colors.textPrimaryColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.callingLabels.idFontSize)
    }
    Text {
        objectName: "callingText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Units.dp(screen.inWindow ? Config.callingLabels.callingTopMarginInWindow : Config.callingLabels.callingTopMargin)
        visible: screen.isConnecting
        text: qsTr(Strings.LABEL_CALLING)
        textFormat: Text.PlainText
        color: Colors.textPrimaryColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.callingLabels.callingFontSize)
    }

    HubCallButtonsPanel {
        objectName: "callButtonsPanel"
        visible: screen.isConnecting
        inWindow: screen.inWindow
        audioEnabled: screen.webrtc ? screen.webrtc.micEnabled : true
        videoEnabled: screen.webrtc ? screen.webrtc.cameraEnabled : true
        onToogleAudioEnable: if (screen.webrtc) screen.webrtc.toogleMic()
        onToogleVideoEnable: if (screen.webrtc) screen.webrtc.toogleCamera()
        onHangButtonClicked: screen._hangUp()
    }

    HubNoCameraLayer {
        objectName: "noCameraLayer"
        visible: screen.numVideoDevices === 0
        text: qsTr(Strings.LABEL_MUST_HAVE_CAMERA)
        onConfirmed: screen._back()
    }

    Connections {
        target: screen.webrtc
        ignoreUnknownSignals: true
        function onVideoDevices(devices) { screen.numVideoDevices = devices.length }
    }

    Connections {
        target: screen.connectionManager
        ignoreUnknownSignals: true
        function onCallHubIdSameAsUser() {
            screen._stopTimer()
            screen._showMessage(qsTr(Strings.TEXT_CALL_OWN_HUB_ID), false)
            screen.searching = false
        }
        function onCallHubIdNotExist() {
            screen._stopTimer()
            screen._showMessage(qsTr(Strings.TEXT_CALL_HUB_NOT_EXIST), false)
            screen.searching = false
        }
        function onCallHubIdDisconnected() {
            screen._stopTimer()
            screen._showMessage(qsTr(Strings.TEXT_CALL_HUB_DISCONNECTED), false)
            screen.searching = false
        }
        function onCallHubIdConnected(hubId, hubName) {
            screen._stopTimer()
            screen.hubId = hubId
            screen.hubName = hubName
            screen.isConnecting = true
            screen.searching = false
        }
        function onCallAccepted(hubId) {
            screen._stopTimer()
            screen.isConnecting = false
            screen._clearField()
            screen.callEstablished(hubId, screen.hubName)
        }
        function onCallConnected(hubId) {
            screen._stopTimer()
            screen.isConnecting = false
            screen._clearField()
            screen.callEstablished(hubId, screen.hubName)
            screen.checkWorkspaceCallState()
        }
        function onCallRefused(hubId, code) {
            screen._stopTimer()
            var text = code === 1 ? qsTr(Strings.TEXT_HUB_BUSY).arg(hubId)
                     : code === 2 ? qsTr(Strings.TEXT_HUB_CANNOT_ANSWER)
                     : qsTr(Strings.TEXT_HUB_FINISHED_CALL).arg(hubId)
            screen._showMessage(text, true)
            screen._clearField()
            screen.isConnecting = false
            screen.searching = false
            screen.checkWorkspaceCallState()
        }
        // The call ended with a failure before it was answered (the call view says so): nothing
        // is under way any more, so no time-out may follow.
        function onCallError(hubId, code) {
            screen._stopTimer()
            screen.isConnecting = false
            screen.searching = false
        }
        function onCallClosed(hubId) {
            screen._stopTimer()
            if (screen.isConnecting) {
                screen._showMessage(qsTr(Strings.TEXT_CALL_CLOSED_BEFORE_ANSWER), false)
                screen._clearField()
                screen.isConnecting = false
            }
            screen.searching = false
            screen.checkWorkspaceCallState()
        }
        function onServicesConnectionError() {
            screen._stopTimer()
            if (screen.webrtc)
                screen.webrtc.stopLocalCamera()
            screen._clearField()
            screen.isConnecting = false
            screen.searching = false
            screen.checkWorkspaceCallState()
            screen.backButtonClicked()
        }
    }
}
