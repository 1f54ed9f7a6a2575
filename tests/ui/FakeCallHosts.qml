import QtQml 2.15

// What the call screens see of the hub controller, MEDIA_CONTROL, VOLUME_CONTROL and the board
// host: states are plain properties, operations record into callLog, signals are emitted by the
// tests.
QtObject {
    property QtObject manager: QtObject {
        property int callStatus: -1
        property int workspaceStatus: -1
        property string joinhubidOtherpeer: ""
        property string callhubidOtherpeer: ""
        property string callhubnameOtherpeer: ""

        signal servicesConnectionError()
        signal callHubIdSameAsUser(string hubId)
        signal callHubIdNotExist(string hubId)
        signal callHubIdDisconnected(string hubId, string hubName)
        signal callHubIdConnected(string hubId, string hubName)
        signal callAccepted(string hubId)
        signal callConnected(string hubId)
        signal callRefused(string hubId, int code)
        signal callClosed(string hubId)
        signal callError(string hubId, int code)
        signal callCameraChanged(string hubId, bool cameraEnabled)

        function callToHub(hubId) { callLog.record("hubConnectionManager.callToHub", [hubId]) }
        function closeCall(stopCamera) {
            callLog.record("hubConnectionManager.closeCall", [stopCamera === undefined ? true : stopCamera])
        }
        function toogleCamera() { callLog.record("hubConnectionManager.toogleCamera", []) }
    }

    property QtObject media: QtObject {
        property string audioInput: "Mic A"
        property string audioOutput: "Speaker B"
        property string videoInput: "Camera 2"
        property string videoResolution: "720p"
    }

    property QtObject volume: QtObject {
        property int alertVolume: 40
        readonly property int minVolume: 0
        readonly property int maxVolume: 100
    }

    property QtObject board: QtObject {
        property bool inWorkspace: false
        property bool inCall: false
        property bool waitingCall: false
        property bool isCalling: false
        property bool showErrorMessage: false
        property string boardScreenState: "initial"

        function showMessage(text, withTimeout) { callLog.record("board.showMessage", [text, withTimeout]) }
        function setBottomBarWorkspaceState(value) { callLog.record("board.setBottomBarWorkspaceState", [value]) }
    }
}
