import QtQml 2.15

// The call bridge (WEBRTC_CONNECTION) as the call screens see it: flags and sinks are plain
// properties, operations record into callLog, the device lists are emitted by the tests.
QtObject {
    property bool cameraEnabled: true
    property bool micEnabled: true
    property bool localCameraStarted: false
    property var videoSource: ({ label: "remote", color: "#2a4a6a" })
    property var localBigCameraSink: ({ label: "local big", color: "#4a3a2a" })
    property var localLittleCameraSink: ({ label: "local little", color: "#3a5a3a" })
    property var settingsCameraSink: ({ label: "settings", color: "#5a3a5a" })
    property string currentVideoDevice: ""
    property var resolutions: ({})
    property var currentResolutions: ({})

    signal videoDevices(var devices)
    signal playoutAudioDevices(var devices)
    signal recordingAudioDevices(var devices)
    signal videoChangeFailed(string camera, string resolution)
    signal userDisconnected()

    function _record(name, args) { callLog.record("webrtcConnection." + name, args || []) }

    function startLocalCamera() { _record("startLocalCamera"); localCameraStarted = true }
    function stopLocalCamera() { _record("stopLocalCamera"); localCameraStarted = false }
    function toogleMic() { _record("toogleMic"); micEnabled = !micEnabled }
    function toogleCamera() { _record("toogleCamera"); cameraEnabled = !cameraEnabled }
    function refreshVideoDevices() { _record("refreshVideoDevices") }
    function refreshPlayoutAudioDevices() { _record("refreshPlayoutAudioDevices") }
    function refreshRecordingAudioDevices() { _record("refreshRecordingAudioDevices") }
    function getCurrentVideoDevice() { return currentVideoDevice }
    function getVideoResolution(camera) { return currentResolutions[camera] || "" }
    function videoDeviceResolutions(camera) { return resolutions[camera] || [] }
    function changeVideoDevice(camera) { _record("changeVideoDevice", [camera]); return true }
    function changeVideoResolution(camera, resolution) { _record("changeVideoResolution", [camera, resolution]); return true }
    function changeRecordingAudioDevice(name) { _record("changeRecordingAudioDevice", [name]); return true }
    function changePlayoutAudioDevice(name) { _record("changePlayoutAudioDevice", [name]); return true }
}
