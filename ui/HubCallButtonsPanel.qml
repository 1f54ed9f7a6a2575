import QtQuick 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/config-hub.js" as Config

// The bar of a call: microphone, hang-up and camera. It only reports presses; its owner acts.
Rectangle {
    id: panel

    property bool audioEnabled: true
    property bool videoEnabled: true
    property bool inWindow: false

    signal hangButtonClicked()
    signal toogleAudioEnable()
    signal toogleVideoEnable()

    width: Units.dp(Config.callButtonsPanel.width)
    height: Units.dp(Config.callButtonsPanel.height)
    radius: Units.dp(Config.callButtonsPanel.radius)
    color: Qt.rgba(24 / 255, 24 / 255, 28 / 255, Config.callButtonsPanel.opacity)
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: Units.dp(inWindow ? Config.callButtonsPanel.bottomMarginInWindow : Config.callButtonsPanel.bottomMargin)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: Units.dp(Config.callButtonsPanel.horizontalOffset)
        spacing: Units.dp(Config.callButtonsPanel.spacing)

        Image {
            objectName: "micButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(Config.callButtonsPanelButton.micWidth)
            height: Units.dp(Config.callButtonsPanelButton.micHeight)
            source: panel.audioEnabled ? Assets.ICON_MIC_ON_FILE.asset : Assets.ICON_MIC_OFF_FILE.asset
            sourceSize: Qt.size(width, height)
            MouseArea { anchors.fill: parent; anchors.margins: -Units.dp(12); onClicked: panel.toogleAudioEnable() }
        }
        Image {
            objectName: "hangButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(Config.callButtonsPanelButton.hangupWidth)
            height: Units.dp(Config.callButtonsPanelButton.hangupHeight)
            source: Assets.ICON_HANGUP_FILE.asset
            sourceSize: Qt.size(width, height)
            MouseArea { anchors.fill: parent; anchors.margins: -Units.dp(12); onClicked: panel.hangButtonClicked() }
        }
        Image {
            objectName: "cameraButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(Config.callButtonsPanelButton.cameraWidth)
            height: Units.dp(Config.callButtonsPanelButton.cameraHeight)
            source: panel.videoEnabled ? Assets.ICON_WEBCAM_ON_FILE.asset : Assets.ICON_WEBCAM_OFF_FILE.asset
            sourceSize: Qt.size(width, height)
            MouseArea { anchors.fill: parent; anchors.margins: -Units.dp(12); onClicked: panel.toogleVideoEnable() }
        }
    }
}
