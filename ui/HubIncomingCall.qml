import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-start-videocall.js" as Config

// Another hub calls: answer or reject. Without a camera only the no-camera layer's OK is left,
// which refuses the call. The creator makes the calls and destroys the prompt once it is hidden.
Item {
    id: prompt

    property string hubName: ""
    property string hubId: ""
    property int numVideoDevices: -1
    readonly property bool istherecamera: numVideoDevices !== 0
    property string _answer: ""

    readonly property var webrtc: typeof VoIP_SUPPORT !== "undefined" && VoIP_SUPPORT && typeof WEBRTC_CONNECTION !== "undefined"
                                  ? WEBRTC_CONNECTION : null

    signal acceptedCall()
    signal rejectedCall()
    signal rejectedCallNoCamera()
    // Declared for the creator's sake; the prompt never raises it.
    signal refusedCall()
    signal hidden()

    function _fadeOut(answer) {
        if (_answer !== "")
            return
        _answer = answer
        fader.hide()
        if (answer === "accept")
            acceptedCall()
        else if (answer === "reject")
            rejectedCall()
        else
            rejectedCallNoCamera()
    }

    anchors.fill: parent
    opacity: 0
    visible: false
    // Answers count only once the prompt is fully shown.
    enabled: false

    Component.onCompleted: {
        if (webrtc)
            webrtc.refreshVideoDevices()
        fader.show()
    }

    // Nothing behind the prompt can be used while it is up.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel.accepted = true
    }
    MultiPointTouchArea { anchors.fill: parent; mouseEnabled: false }

    HubIncomingRequestBox {
        objectName: "requestBox"
        anchors.centerIn: parent
        hubName: prompt.hubName
        hubId: prompt.hubId
        incomingRequestText: qsTr(Strings.TEXT_INCOMING_VIDEO_CALL)
        acceptImageFile: Assets.BUTTON_ANSWER_CALL.asset
        rejectImageFile: Assets.BUTTON_REJECT_CALL.asset
        onAccepted: prompt._fadeOut("accept")
        onRejected: prompt._fadeOut("reject")
    }

    HubNoCameraLayer {
        objectName: "noCameraLayer"
        visible: prompt.numVideoDevices === 0
        text: qsTr(Strings.LABEL_MUST_HAVE_CAMERA_ANSWER)
        onConfirmed: prompt._fadeOut("noCamera")
    }

    Connections {
        target: prompt.webrtc
        ignoreUnknownSignals: true
        function onVideoDevices(devices) { prompt.numVideoDevices = devices.length }
    }

    HubFaderAnimator {
        id: fader
        targetItem: prompt
        onShown: prompt.enabled = true
        onHidden: {
            prompt.enabled = false
            prompt.hidden()
        }
    }
}
