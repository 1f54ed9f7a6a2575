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
        width: mainWindow.dp(400)
        height: mainWindow.dp(200)
        radius: mainWindow.dp(14)
        color: Qt.rgba(24 / 255, 25 / 255, 28 / 255, 0.85)

        Text {
            anchors.top: parent.top
            anchors.topMargin: mainWindow.dp(30)
            anchors.horizontalCenter: parent.horizontalCenter
            width: mainWindow.dp(340)
            height: mainWindow.dp(36)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr(Strings.LABEL_EXIT_APP)
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.pixelSize: mainWindow.dp(24)
            font.letterSpacing: mainWindow.dp(2)
            font.weight: Font.Light
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: mainWindow.dp(30)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: mainWindow.dp(50)

            HubButton {
                objectName: "exitAcceptButton"
                width: mainWindow.dp(150)
                height: mainWindow.dp(48)
                textValue: qsTr(Strings.LABEL_QUIT_SARVIK)
                onClicked: alert.accepted()
            }
            HubButton {
                objectName: "exitCancelButton"
                width: mainWindow.dp(120)
                height: mainWindow.dp(48)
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
