import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/config-hub-start-videocall.js" as Config

// Covers a screen that needs a camera while none is connected: it blocks everything under it
// and offers only its OK button.
Item {
    id: layer

    property string text: ""

    signal confirmed()

    anchors.fill: parent
    z: 100

    Rectangle {
        anchors.fill: parent
        color: Config.noCamera.color
        opacity: Config.noCamera.opacity
    }
    MouseArea { anchors.fill: parent; hoverEnabled: true; preventStealing: true; onWheel: wheel.accepted = true }
    MultiPointTouchArea { anchors.fill: parent; mouseEnabled: false }

    Text {
        id: message
        objectName: "noCameraText"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -Units.dp(Config.noCamera.buttonTopSpacing)
        width: Math.min(implicitWidth, parent.width - Units.dp(48))
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: layer.text
        textFormat: Text.PlainText
        color: Colors.textPrimaryColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.noCamera.fontSize)
    }

    HubButton {
        objectName: "noCameraOkButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: message.bottom
        anchors.topMargin: Units.dp(Config.noCamera.buttonTopSpacing)
        width: Units.dp(Config.noCamera.buttonWidth)
        height: Units.dp(Config.noCamera.buttonHeight)
        textValue: qsTr(Strings.BUTTON_OK)
        onClicked: layer.confirmed()
    }
}
