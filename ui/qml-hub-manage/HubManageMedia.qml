import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import KVRTC 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-manage/config-hub-manage-media.js" as Config

// The audio and video section of the settings screen: microphone, loudspeaker, camera and its
// resolution, the ringer volume, and the camera's preview. Camera and resolution take effect at
// once for the preview; everything is stored only when the settings screen saves.
Item {
    id: page

    property string audioInput: mediaControl ? mediaControl.audioInput : ""
    property string audioOutput: mediaControl ? mediaControl.audioOutput : ""
    property string videoInput: mediaControl ? mediaControl.videoInput : ""
    property string videoResolution: mediaControl ? mediaControl.videoResolution : ""
    property int alertVolume: volumeControl ? volumeControl.alertVolume : 0
    property int numVideoDevices: -1
    // The home screen's state: the preview stays on while a call is shown there.
    property string homeScreenState: typeof mainWindow !== "undefined" && !!mainWindow && !!mainWindow.hubHomeScreenComponent
                                     ? mainWindow.hubHomeScreenComponent.screenState : ""
    readonly property bool modified: !!mediaControl && (audioInput !== mediaControl.audioInput
                                                         || audioOutput !== mediaControl.audioOutput
                                                         || videoInput !== mediaControl.videoInput
                                                         || videoResolution !== mediaControl.videoResolution)
                                     || !!volumeControl && ringer.value !== volumeControl.alertVolume
    readonly property bool hasCamera: numVideoDevices > 0

    readonly property var webrtc: typeof VoIP_SUPPORT !== "undefined" && VoIP_SUPPORT && typeof WEBRTC_CONNECTION !== "undefined"
                                  ? WEBRTC_CONNECTION : null
    readonly property var mediaControl: typeof MEDIA_CONTROL !== "undefined" ? MEDIA_CONTROL : null
    readonly property var volumeControl: typeof VOLUME_CONTROL !== "undefined" ? VOLUME_CONTROL : null

    // A new camera: its resolutions, the one it captures in, and the camera for the preview.
    function _cameraSelected(camera) {
        videoInput = camera
        if (!webrtc)
            return
        resolutionList.model = webrtc.videoDeviceResolutions(camera)
        var current = webrtc.getVideoResolution(camera)
        resolutionList.currentValue = current
        if (mediaControl && mediaControl.videoResolution === "")
            videoResolution = current
        webrtc.changeVideoDevice(camera)
    }

    // Shown on its own, the section stops the preview when it hides unless a call is shown on the
    // home screen. The settings screen clears this: it stops only a camera it started itself.
    property bool stopsCameraWhenHidden: true

    onVisibleChanged: {
        if (!visible && stopsCameraWhenHidden && homeScreenState !== "call" && webrtc)
            webrtc.stopLocalCamera()
    }

    width: Units.dp(Config.media.columnWidth + Config.media.previewLeftSpacing + Config.media.previewSize)
    height: column.height

    Column {
        id: column
        width: Units.dp(Config.media.columnWidth)
        spacing: Units.dp(Config.media.spacing)

        HubListView {
            id: micList
            objectName: "micList"
            width: parent.width
            boldLabel: true
            labelColor: Config.media.labelColor
            contentColor: Config.media.labelColor
            divisorColor: Config.media.divisorColor
            descriptionText: qsTr(Strings.LABEL_AUDIO_INPUT)
            comboIconSource: Config.icons.mic
            onCurrentValueChanged: page.audioInput = currentValue
        }

        HubListView {
            id: speakerList
            objectName: "speakerList"
            width: parent.width
            boldLabel: true
            labelColor: Config.media.labelColor
            contentColor: Config.media.labelColor
            divisorColor: Config.media.divisorColor
            descriptionText: qsTr(Strings.LABEL_AUDIO_OUTPUT)
            comboIconSource: Config.icons.speaker
            onCurrentValueChanged: page.audioOutput = currentValue
        }

        HubListView {
            id: cameraList
            objectName: "cameraList"
            width: parent.width
            boldLabel: true
            labelColor: Config.media.labelColor
            contentColor: Config.media.labelColor
            divisorColor: Config.media.divisorColor
            descriptionText: qsTr(Strings.LABEL_VIDEO_INPUT)
            comboIconSource: page.hasCamera ? Config.icons.camera : Config.icons.noCamera
            disabled: !page.hasCamera
            displayText: page.hasCamera ? combo.currentText : qsTr(Strings.LABEL_NO_WEBCAM)
            onCurrentValueChanged: {
                if (page.hasCamera && currentValue !== "")
                    page._cameraSelected(currentValue)
            }
        }

        HubListView {
            id: resolutionList
            objectName: "resolutionList"
            width: parent.width
            boldLabel: true
            labelColor: Config.media.labelColor
            contentColor: Config.media.labelColor
            divisorColor: Config.media.divisorColor
            descriptionText: qsTr(Strings.LABEL_VIDEO_RESOLUTION)
            disabled: !page.hasCamera
            displayText: page.hasCamera ? combo.currentText : qsTr(Strings.LABEL_NO_WEBCAM)
            onCurrentValueChanged: {
                if (!page.hasCamera || currentValue === "")
                    return
                page.videoResolution = currentValue
                if (page.webrtc)
                    page.webrtc.changeVideoResolution(page.videoInput, currentValue)
            }
        }

        Column {
            width: parent.width
            spacing: Units.dp(8)
            Text {
                text: qsTr(Strings.LABEL_RINGER)
                textFormat: Text.PlainText
                color: Config.media.labelColor
                font.family: "Montserrat"
                font.bold: true
                font.pixelSize: Units.dp(Config.media.ringerFontSize)
            }
            Row {
                width: parent.width
                spacing: Units.dp(8)
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(Config.media.ringerIconSize)
                    height: width
                    source: Config.icons.soundOff
                    sourceSize: Qt.size(width, height)
                }
                Slider {
                    id: ringer
                    objectName: "ringerSlider"
                    width: parent.width - 2 * Units.dp(Config.media.ringerIconSize + 8)
                    from: page.volumeControl ? page.volumeControl.minVolume : 0
                    to: page.volumeControl ? page.volumeControl.maxVolume : 100
                    stepSize: 1
                    value: page.alertVolume
                    onMoved: page.alertVolume = Math.round(value)
                }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(Config.media.ringerIconSize)
                    height: width
                    source: Config.icons.soundUp
                    sourceSize: Qt.size(width, height)
                }
            }
        }
    }

    Rectangle {
        id: preview
        objectName: "preview"
        x: column.width + Units.dp(Config.media.previewLeftSpacing)
        width: Units.dp(Config.media.previewSize)
        height: width
        radius: Units.dp(Config.media.previewRadius)
        color: page.hasCamera ? Config.media.previewColor : Config.media.previewEmptyColor

        Image {
            anchors.centerIn: parent
            visible: !page.hasCamera
            width: Units.dp(Config.media.placeholderSize)
            height: width
            source: Config.icons.placeholder
            sourceSize: Qt.size(width, height)
        }

        VideoRenderer {
            id: previewVideo
            anchors.fill: parent
            visible: page.hasCamera
            fillMode: VideoRenderer.PreserveAspectCrop
            source: page.webrtc ? page.webrtc.settingsCameraSink : null
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: previewVideo.width
                    height: previewVideo.height
                    radius: preview.radius
                }
            }
        }
    }

    Connections {
        target: page.webrtc
        ignoreUnknownSignals: true
        function onRecordingAudioDevices(devices) {
            micList.model = devices
            micList.currentValue = page.audioInput
            if (page.mediaControl && page.mediaControl.audioInput === "") {
                page.mediaControl.audioInput = micList.currentValue
                page.audioInput = micList.currentValue
            }
        }
        function onPlayoutAudioDevices(devices) {
            speakerList.model = devices
            speakerList.currentValue = page.audioOutput
            if (page.mediaControl && page.mediaControl.audioOutput === "") {
                page.mediaControl.audioOutput = speakerList.currentValue
                page.audioOutput = speakerList.currentValue
            }
        }
        function onVideoDevices(devices) {
            page.numVideoDevices = devices.length
            cameraList.model = devices
            if (page.mediaControl && page.mediaControl.videoInput === "" && page.webrtc) {
                page.videoInput = page.webrtc.getCurrentVideoDevice()
                page.mediaControl.videoInput = page.videoInput
            }
            cameraList.currentValue = page.videoInput
        }
        // The layer kept its old camera or mode: show what it really uses.
        function onVideoChangeFailed(camera, resolution) {
            if (!page.webrtc || camera !== page.videoInput)
                return
            if (resolution !== "") {
                resolutionList.currentValue = page.webrtc.getVideoResolution(camera)
            } else {
                cameraList.currentValue = page.webrtc.getCurrentVideoDevice()
            }
        }
    }
}
