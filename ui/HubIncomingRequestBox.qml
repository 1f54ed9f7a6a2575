import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets

// The centred box of a request from another hub: who asks, its Workspace ID, what it asks, and
// accept and reject. The hub name comes from the other hub, so every text here is plain.
Rectangle {
    id: box

    property string hubName: ""
    property string hubId: ""
    property string incomingRequestText: ""
    property url acceptImageFile: Assets.BUTTON_ACCEPT_CALL.asset
    property url rejectImageFile: Assets.BUTTON_REJECT_CALL.asset

    signal accepted()
    signal rejected()

    // A long name widens the box instead of being cut.
    width: Math.max(Units.dp(400), headline.paintedWidth + 40)
    height: Units.dp(360)
    radius: Units.dp(14)
    color: Qt.rgba(24 / 255, 25 / 255, 28 / 255, 0.85)

    Text {
        id: headline
        objectName: "requestHubName"
        anchors.top: parent.top
        anchors.topMargin: Units.dp(44)
        anchors.horizontalCenter: parent.horizontalCenter
        text: box.hubName
        textFormat: Text.PlainText
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(36)
        font.bold: true
    }

    Text {
        objectName: "requestHubId"
        anchors.top: parent.top
        anchors.topMargin: Units.dp(87)
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr(Strings.LABEL_HUB_ID) + ": " + box.hubId
        textFormat: Text.PlainText
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(24)
        font.weight: Font.Light
    }

    Text {
        objectName: "requestText"
        anchors.top: parent.top
        anchors.topMargin: Units.dp(162)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Units.dp(20)
        anchors.rightMargin: Units.dp(20)
        horizontalAlignment: Text.AlignHCenter
        text: box.incomingRequestText
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        elide: Text.ElideRight
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(24)
        font.weight: Font.Light
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(55)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Units.dp(50)

        Image {
            objectName: "acceptButton"
            width: Units.dp(60)
            height: Units.dp(60)
            source: box.acceptImageFile
            sourceSize: Qt.size(width, height)
            MouseArea {
                anchors.fill: parent
                onClicked: box.accepted()
            }
        }

        Image {
            objectName: "rejectButton"
            width: Units.dp(60)
            height: Units.dp(60)
            source: box.rejectImageFile
            sourceSize: Qt.size(width, height)
            MouseArea {
                anchors.fill: parent
                onClicked: box.rejected()
            }
        }
    }
}
