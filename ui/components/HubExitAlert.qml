import QtQuick 2.15
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items

// Exit confirmation over a dimmed window. The creator acts on accepted or rejected and destroys it.
Rectangle {
    id: alert

    signal accepted()
    signal rejected()

    anchors.fill: parent
    color: "transparent"

    MultiPointTouchArea {
        anchors.fill: parent
        mouseEnabled: true
    }

    // Dims what lies beneath, as the other dialogs do, so that no text of the screen below shows
    // through the box.
    Rectangle {
        anchors.fill: parent
        color: Items.darkOverlay.color
        opacity: Items.darkOverlay.opacity
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: Units.dp(400)
        height: Units.dp(200)
        radius: Units.dp(14)
        color: Qt.rgba(24 / 255, 25 / 255, 28 / 255, 0.85)

        Text {
            anchors.top: parent.top
            anchors.topMargin: Units.dp(30)
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(340)
            height: Units.dp(36)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr(Strings.LABEL_EXIT_APP)
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(24)
            font.letterSpacing: Units.dp(2)
            font.weight: Font.Light
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(30)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Units.dp(50)

            HubButton {
                objectName: "exitAcceptButton"
                width: Units.dp(150)
                height: Units.dp(48)
                textValue: qsTr(Strings.LABEL_QUIT_SARVIK)
                onClicked: alert.accepted()
            }
            HubButton {
                objectName: "exitCancelButton"
                width: Units.dp(120)
                height: Units.dp(48)
                textValue: qsTr(Strings.BUTTON_CANCEL)
                backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                borderColor: Items.ButtonSecondary.enabledState.borderColor
                textColor: Items.ButtonSecondary.enabledState.textColor
                pressedBackgroundColor: Items.ButtonSecondary.pressedState.backgroundColor
                pressedBorderColor: Items.ButtonSecondary.pressedState.borderColor
                pressedTextColor: Items.ButtonSecondary.pressedState.textColor
                onClicked: alert.rejected()
            }
        }
    }
}
