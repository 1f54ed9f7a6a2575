import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/components"
import "qrc:/config.js" as Config

// The small window that stays on screen while the board is out of the way, until the user has the
// desktop ready to be captured.
Window {
    id: captureWindow

    // The button was used: the capture follows.
    property bool captureRequested: false

    signal captureClicked()

    title: qsTr(Config.CaptureDesktopWindowsTittle)
    width: Units.dp(Config.CaptureDesktopWindowsSize.width)
    height: Units.dp(Config.CaptureDesktopWindowsSize.height)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowStaysOnTopHint
    color: "white"

    Text {
        objectName: "label"
        anchors.top: parent.top
        anchors.topMargin: Units.dp(20)
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        // The table's line break, as plain text.
        text: qsTr(Config.CaptureDesktopWindowsText).replace(/<br>\s*/g, "\n")
        textFormat: Text.PlainText
        font.family: "Montserrat"
        font.pixelSize: Units.dp(14)
        color: "#2c2c38"
    }

    HubButton {
        objectName: "captureButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.dp(10)
        width: Units.dp(200)
        height: Units.dp(32)
        textValue: qsTr(Config.CaptureDesktopWindowsButtonText)
        textSize: 15
        onClicked: {
            captureWindow.captureRequested = true
            captureWindow.close()
            captureWindow.captureClicked()
        }
    }
}
