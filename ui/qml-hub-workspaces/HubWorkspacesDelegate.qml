import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-workspaces/config-hub-workspaces-screen.js" as Config

// One saved session: who is in it, its title and when it changed, and its "···" menu button.
// Titles and hub names come from the service and other hubs: plain text. Its texts are drawn
// from native glyphs: a grid of them scrolled on a software renderer pays for the distance-field
// shader over every glyph each frame.
Item {
    id: card

    property string uuid: ""
    property string title: ""
    property string description: ""
    property bool draft: false
    property bool isOpen: false
    property string ownerId: ""
    property var connectedHubs: []
    property double creationTs: 0
    property double lastModificationTs: 0
    property string sortState: "lastTs"
    property string ownHubId: ""
    readonly property int hubCount: connectedHubs ? connectedHubs.length : 0
    readonly property bool shown: !draft || ownerId === ownHubId || isOpen
    readonly property alias menuButton: menuButton

    signal openClicked()
    signal menuClicked()

    function _when(ts) {
        return Qt.formatDateTime(new Date(ts), "yyyy MMM dd - h:mm AP")
    }

    readonly property string subtitle: isOpen ? qsTr(Strings.LABEL_OPENED)
                                      : sortState === "creationTs" ? qsTr(Strings.LABEL_CREATED) + ", " + _when(creationTs)
                                      : qsTr(Strings.LABEL_MODIFIED) + ", " + _when(lastModificationTs)

    width: shown ? Units.dp(Config.card.width) : 0
    height: shown ? Units.dp(Config.card.height) : 0
    visible: shown

    Rectangle {
        anchors.fill: parent
        radius: Units.dp(4)
        color: "white"
        border.width: card.isOpen ? Units.dp(3) : 1
        border.color: card.isOpen ? Config.card.borderColor : "#e6e6e6"
    }

    Item {
        id: upper
        width: parent.width
        height: Units.dp(Config.card.upperHeight)
        clip: true

        Image {
            anchors.centerIn: parent
            width: Units.dp(Assets.ICON_WORKSPACES_THUMBNAIL.width)
            height: Units.dp(Assets.ICON_WORKSPACES_THUMBNAIL.height)
            source: Assets.ICON_WORKSPACES_THUMBNAIL.asset
            sourceSize: Qt.size(width, height)
        }

        Rectangle {
            objectName: "stateOverlay"
            anchors.fill: parent
            anchors.margins: 1
            visible: !card.isOpen && (card.draft || card.hubCount === 1 || card.hubCount === 2)
            opacity: Config.card.overlayOpacity
            color: card.draft ? Config.card.draftColor : card.hubCount === 1 ? Config.card.oneHubColor : Config.card.twoHubsColor
        }
        Image {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -Units.dp(30)
            width: Units.dp(24); height: width
            visible: !card.isOpen && (card.draft || card.hubCount === 1 || card.hubCount === 2)
            source: card.draft ? Assets.ICON_RESTORE.asset : card.hubCount === 1 ? Assets.ICON_WORKSPACE.asset : Assets.ICON_LOCK.asset
            sourceSize: Qt.size(width, height)
        }
        Column {
            y: Units.dp(Config.card.hubsTop)
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !card.isOpen
            Repeater {
                model: card.connectedHubs
                Text {
                    objectName: "connectedHub"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData && modelData.hubName !== undefined ? modelData.hubName : ""
                    textFormat: Text.PlainText
                    renderType: Text.NativeRendering
                    color: "white"
                    font.family: "Montserrat"
                    font.bold: true
                    font.pixelSize: Units.dp(14)
                }
            }
        }
        MouseArea { anchors.fill: parent; onClicked: card.openClicked() }
    }

    Item {
        id: lower
        anchors.top: upper.bottom
        width: parent.width
        height: Units.dp(Config.card.lowerHeight)

        MouseArea { anchors.fill: parent; onClicked: card.openClicked() }

        Text {
            objectName: "cardTitle"
            x: Units.dp(16)
            y: Units.dp(10)
            width: Units.dp(Config.card.titleWidth)
            text: (card.draft && !card.isOpen ? "(" + qsTr(Strings.LABEL_RESTORED) + ") " : "") + card.title
            textFormat: Text.PlainText
            renderType: Text.NativeRendering
            elide: Text.ElideRight
            color: Config.screen.textColor
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(Config.card.titleFontSize)
        }
        Text {
            objectName: "cardSubtitle"
            x: Units.dp(16)
            y: Units.dp(34)
            text: card.subtitle
            textFormat: Text.PlainText
            renderType: Text.NativeRendering
            color: Config.screen.greyColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.card.dateFontSize)
        }
        Item {
            id: menuButton
            objectName: "menuButton"
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(Config.card.menuButtonMargin)
            y: Units.dp(Config.card.menuButtonMargin)
            width: Units.dp(Config.card.menuButtonSize)
            height: width
            Text {
                anchors.centerIn: parent
                text: "···"
                textFormat: Text.PlainText
                renderType: Text.NativeRendering
                color: Config.screen.textColor
                font.bold: true
                font.pixelSize: Units.dp(18)
            }
            MouseArea { anchors.fill: parent; onClicked: card.menuClicked() }
        }
    }
}
