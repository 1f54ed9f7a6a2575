import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Initial bubbles of the hubs on a board; with labels, each followed by the hub's name.
ListView {
    id: presences

    property string myHubId: ""
    property bool showLabel: true
    readonly property real circle: Units.dp(20)

    height: circle
    width: contentWidth
    orientation: ListView.Horizontal
    interactive: false
    // Without labels the circles overlap by the spacing and a sixth of a circle.
    spacing: showLabel ? Units.dp(10) : -(Units.dp(10) + circle / 6)

    delegate: Row {
        spacing: Units.dp(10)
        height: presences.circle
        readonly property bool mine: modelData.hubId === presences.myHubId

        Rectangle {
            width: 1
            height: parent.height
            color: "#a0a0a8"
            visible: presences.showLabel && index > 0
        }
        Rectangle {
            objectName: "presenceBubble"
            width: presences.circle
            height: width
            radius: width / 2
            color: parent.mine ? "#f5a623" : "#0cc59b"
            Text {
                anchors.centerIn: parent
                text: String(modelData.hubName || "").charAt(0)
                textFormat: Text.PlainText
                color: "white"
                font.family: "Montserrat"
                font.bold: true
                font.pixelSize: Units.dp(9)
            }
        }
        Text {
            objectName: "presenceLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: presences.showLabel
            text: (modelData.hubName || "") + (parent.mine ? " (" + qsTr(Strings.TEXT_YOU) + ")" : "")
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(12)
        }
    }
}
