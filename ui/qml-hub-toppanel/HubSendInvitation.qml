import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config

// The invitation section of the sharing panel: the other hubs in the workspace and the board each
// is on ("accepted"), the invitation waiting for an answer ("inviting"), or the Invite button
// ("idle"). Hub and board names come from other hubs: plain text.
Item {
    id: section

    property var workspaceModel: null
    property int connectedHubs: 0
    property int maxConnectedHubs: 1
    property int inviteStatus: -1
    property int requestingStatus: 1
    property string invitedHubName: ""
    property string ownHubId: ""

    readonly property var otherHubs: {
        var found = []
        var presences = workspaceModel ? workspaceModel.presencesToQml : []
        for (var i = 0; i < presences.length; ++i) {
            if (presences[i] && presences[i].hubId !== ownHubId)
                found.push(presences[i])
        }
        return found
    }

    signal inviteClicked()
    signal cancelInviteClicked()

    state: otherHubs.length > 0 ? "accepted" : inviteStatus === requestingStatus ? "inviting" : "idle"
    states: [ State { name: "accepted" }, State { name: "inviting" }, State { name: "idle" } ]

    width: Units.dp(238)
    height: Units.dp(53) + (state === "accepted" ? Math.max(0, otherHubs.length - 1) * Units.dp(30) : 0)

    function boardOf(presence) {
        if (!workspaceModel || presence.activeBoard === workspaceModel.activeBoardNumber)
            return qsTr(Strings.LABEL_THIS_BOARD)
        var board = workspaceModel.getBoardByIndex(presence.activeBoard)
        return board ? board.name : ""
    }

    Text {
        id: header
        objectName: "connectedHeader"
        text: qsTr(Strings.TEXT_CONNECTED_HUBS_OF).arg(section.connectedHubs).arg(section.maxConnectedHubs)
        textFormat: Text.PlainText
        font.family: "Montserrat"
        font.pixelSize: Units.dp(12)
        color: Config.exportPdf.textColor
    }

    Column {
        objectName: "connectedRows"
        anchors.top: header.bottom
        anchors.topMargin: Units.dp(8)
        visible: section.state === "accepted"
        spacing: Units.dp(6)
        Repeater {
            model: section.state === "accepted" ? section.otherHubs : []
            delegate: Row {
                spacing: Units.dp(8)
                Rectangle {
                    width: Units.dp(24)
                    height: width
                    radius: width / 2
                    color: "#0cc59b"
                    Text {
                        anchors.centerIn: parent
                        text: modelData.hubName.length > 0 ? modelData.hubName.charAt(0).toUpperCase() : ""
                        textFormat: Text.PlainText
                        font.family: "Montserrat"
                        font.bold: true
                        font.pixelSize: Units.dp(12)
                        color: "#ffffff"
                    }
                }
                Column {
                    Text {
                        objectName: "hubName"
                        width: Units.dp(200)
                        text: modelData.hubName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "Montserrat"
                        font.bold: true
                        font.pixelSize: Units.dp(12)
                        color: Config.exportPdf.textColor
                    }
                    Text {
                        objectName: "hubBoard"
                        width: Units.dp(200)
                        text: qsTr(Strings.LABEL_ON) + " " + section.boardOf(modelData)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "Montserrat"
                        font.pixelSize: Units.dp(11)
                        color: Config.exportPdf.textColor
                    }
                }
            }
        }
    }

    Row {
        objectName: "invitingRow"
        anchors.top: header.bottom
        anchors.topMargin: Units.dp(8)
        visible: section.state === "inviting"
        spacing: Units.dp(8)
        Rectangle {
            width: Units.dp(24)
            height: width
            radius: width / 2
            color: "#a0a0a8"
            Text {
                anchors.centerIn: parent
                text: section.invitedHubName.length > 0 ? section.invitedHubName.charAt(0).toUpperCase() : ""
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.bold: true
                font.pixelSize: Units.dp(12)
                color: "#ffffff"
            }
        }
        Column {
            Text {
                objectName: "invitedHubName"
                width: Units.dp(140)
                text: section.invitedHubName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: "Montserrat"
                font.bold: true
                font.pixelSize: Units.dp(12)
                color: Config.exportPdf.textColor
            }
            Text {
                text: qsTr(Strings.LABEL_INVITE_PENDING)
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.pixelSize: Units.dp(11)
                color: Config.exportPdf.textColor
            }
        }
        Text {
            objectName: "cancelInviteLink"
            text: qsTr(Strings.BUTTON_CANCEL)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.underline: true
            font.pixelSize: Units.dp(12)
            color: Config.exportPdf.textColor
            MouseArea {
                anchors.fill: parent
                anchors.margins: -Units.dp(6)
                onClicked: section.cancelInviteClicked()
            }
        }
    }

    HubButton {
        objectName: "inviteButton"
        textSize: 12
        anchors.top: header.bottom
        anchors.topMargin: Units.dp(8)
        visible: section.state === "idle"
        width: Units.dp(96)
        height: Units.dp(30)
        textValue: qsTr(Strings.BUTTON_INVITE_HUB)
        onClicked: section.inviteClicked()
    }
}
