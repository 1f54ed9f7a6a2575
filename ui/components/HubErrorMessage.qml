import QtQuick 2.15
import "qrc:/colors.js" as Colors
import "qrc:/items.js" as Items
import "qrc:/config-hub-errormessage.js" as ConfigErrorMessage

// Modal message with one button, or with none and closing by itself after timeoutClose seconds.
// Callers destroy it when it is hidden.
Rectangle {
    id: message

    property string textValue: ""
    property color textColor: Colors.textPrimaryColor
    property string buttonTextValue: qsTr("OK")
    property int timeoutClose: 0
    property Item sourceBlur: null
    // Plain unless the caller opts in: texts may carry names that other hubs chose.
    property int textFormat: Text.PlainText
    property color overlayColor: Items.darkOverlay.color
    property real overlayOpacity: Items.darkOverlay.opacity

    signal buttonClicked()
    signal shown()
    signal hidden()

    function show() {
        fader.show()
    }

    function hide() {
        closeTimer.stop()
        enabled = false
        fader.hide()
    }

    anchors.fill: parent
    visible: false
    enabled: false
    opacity: 0
    color: "transparent"

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: message.overlayColor
        opacity: message.overlayOpacity
    }

    Text {
        id: label
        objectName: "messageText"
        anchors.centerIn: parent
        width: parent.width - Units.dp(216)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: message.textValue
        textFormat: message.textFormat
        color: message.textColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(ConfigErrorMessage.textLabel.fontSize)
        font.letterSpacing: Units.dp(ConfigErrorMessage.textLabel.letterSpacing)
    }

    HubButton {
        id: button
        objectName: "messageButton"
        anchors.top: label.bottom
        anchors.topMargin: Units.dp(ConfigErrorMessage.button.topMargin)
        anchors.horizontalCenter: parent.horizontalCenter
        visible: message.timeoutClose === 0
        height: Units.dp(ConfigErrorMessage.button.height)
        width: Units.dp(Math.max(message.textValue.length + ConfigErrorMessage.button.widthMargin,
                                      ConfigErrorMessage.button.minimumWidth))
        textValue: message.buttonTextValue
        backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
        borderColor: Items.ButtonSecondary.enabledState.borderColor
        textColor: Items.ButtonSecondary.enabledState.textColor
        pressedBackgroundColor: Items.ButtonSecondary.pressedState.backgroundColor
        pressedBorderColor: Items.ButtonSecondary.pressedState.borderColor
        pressedTextColor: Items.ButtonSecondary.pressedState.textColor
        onClicked: {
            message.hide()
            message.buttonClicked()
        }
    }

    Timer {
        id: closeTimer
        interval: message.timeoutClose * 1000
        onTriggered: message.hide()
    }

    HubFaderAnimator {
        id: fader
        targetItem: message
        onShown: {
            message.enabled = true
            if (message.timeoutClose > 0)
                closeTimer.restart()
            message.shown()
        }
        onHidden: {
            message.enabled = false
            message.hidden()
        }
    }
}
