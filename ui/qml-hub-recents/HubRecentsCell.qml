import QtQuick 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-recents/config-hub-recents-cell.js" as Config

// One recently contacted hub. Its state follows the list's current entry and its own editing
// mark; the view tells user-made state changes from the others through manualEvent.
Item {
    id: cell

    property string hubName: ""
    property string hubId: ""
    property bool editing: false
    property bool manualEvent: false
    property bool isCurrent: false

    signal userStateChanged(string newState)
    signal pressedCell()
    signal heldCell()
    signal removeClicked()

    width: Units.dp(Config.cell.width)
    height: Units.dp(Config.cell.height)
    state: !isCurrent ? "none" : (editing ? "modify" : "selected")

    onStateChanged: {
        if (!manualEvent)
            return
        manualEvent = false
        userStateChanged(state)
    }

    states: [
        State { name: "none" },
        State { name: "selected" },
        State { name: "modify" }
    ]

    Rectangle {
        objectName: "marker"
        x: Units.dp(Config.marker.leftMargin)
        width: Units.dp(Config.marker.width)
        height: Units.dp(Config.marker.height)
        visible: cell.state !== "none"
        color: cell.state === "modify" ? Config.marker.modifyColor : Config.marker.selectedColor
    }

    Text {
        id: nameLabel
        objectName: "hubNameLabel"
        x: Units.dp(Config.name.leftMargin)
        width: Math.min(implicitWidth, Units.dp(Config.name.width))
        height: Units.dp(Config.name.height)
        verticalAlignment: Text.AlignVCenter
        text: cell.hubName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: cell.state === "none" ? Config.colors.none : Config.colors.active
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.name.fontSize)
        font.weight: cell.state === "selected" ? Font.Bold : Font.Light
    }

    Text {
        objectName: "hubIdLabel"
        anchors.top: nameLabel.bottom
        x: nameLabel.x
        text: Config.hubId.label + " " + cell.hubId
        textFormat: Text.PlainText
        color: nameLabel.color
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.hubId.fontSize)
        font.weight: nameLabel.font.weight
    }

    MouseArea {
        anchors.fill: parent
        onClicked: cell.pressedCell()
        onPressAndHold: cell.heldCell()
    }

    Image {
        objectName: "removeButton"
        anchors.left: nameLabel.right
        anchors.leftMargin: Units.dp(12)
        anchors.verticalCenter: nameLabel.verticalCenter
        width: Units.dp(Config.removeButton.size)
        height: width
        visible: cell.state === "modify"
        source: Assets.ICON_CLEAR.asset
        sourceSize: Qt.size(width, height)
        MouseArea {
            anchors.fill: parent
            enabled: parent.visible
            onClicked: cell.removeClicked()
        }
    }
}
