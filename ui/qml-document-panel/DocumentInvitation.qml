import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items

// The box that invites the board's other hub to watch the document being presented. The hub's
// name comes from that hub: plain text.
Rectangle {
    id: box

    property string hubId: ""
    property string hubName: ""

    signal invite(string hubId, string hubName)
    signal cancel()

    width: Units.dp(420)
    height: Units.dp(260)
    radius: Units.dp(8)
    color: "#ffffff"

    MouseArea { anchors.fill: parent }

    Column {
        anchors.fill: parent
        anchors.margins: Units.dp(24)
        spacing: Units.dp(12)
        Text {
            text: qsTr(Strings.LABEL_PRESENT_DOCUMENT)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(20)
            color: "#2c2c38"
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr(Strings.LABEL_PRESENT_TO)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(14)
            color: "#2c2c38"
        }
        Row {
            spacing: Units.dp(8)
            Rectangle {
                width: Units.dp(20)
                height: width
                radius: Units.dp(4)
                color: "#3dcb35"
                Text {
                    anchors.centerIn: parent
                    text: "\u2713"
                    color: "#ffffff"
                    font.pixelSize: Units.dp(14)
                }
            }
            Text {
                objectName: "invitedHubName"
                width: Units.dp(300)
                text: box.hubName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: "Montserrat"
                font.pixelSize: Units.dp(16)
                color: "#2c2c38"
            }
        }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.dp(24)
        spacing: Units.dp(12)
        HubButton {
            objectName: "invitationCancelButton"
            width: Units.dp(110)
            height: Units.dp(40)
            textValue: qsTr(Strings.BUTTON_CANCEL)
            backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
            borderColor: Items.ButtonSecondary.enabledState.borderColor
            textColor: Items.ButtonSecondary.enabledState.textColor
            onClicked: box.cancel()
        }
        HubButton {
            objectName: "sendInviteButton"
            width: Units.dp(150)
            height: Units.dp(40)
            textValue: qsTr(Strings.BUTTON_SEND_INVITE)
            onClicked: box.invite(box.hubId, box.hubName)
        }
    }
}
