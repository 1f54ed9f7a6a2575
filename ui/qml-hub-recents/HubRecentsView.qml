import QtQuick 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-recents/config-hub-recents-view.js" as Config

// Recently contacted hubs on the left of the invite and join screens. Only what the user does
// on an entry raises a signal; scrolling or a changed model leaves the host's field alone.
Item {
    id: view

    property var modelDescriptor: null
    property bool isExpanded: false
    property alias listView: list

    signal hubIdSelected(string hubId)
    signal hubIdUnselected()
    signal hubIdEditing()
    signal expandListClicked()
    signal listCountChanged(int count)
    signal deleteHubIdClicked(int index)

    function unselectCurrent() {
        var cell = list.currentItem
        if (cell)
            cell.manualEvent = true
        list.currentIndex = -1
        if (cell)
            cell.manualEvent = false
    }

    x: Units.dp(Config.box.x)
    y: Units.dp(isExpanded ? Config.box.expandedY : Config.box.collapsedY)
    width: Units.dp(Config.box.width)
    height: Units.dp(isExpanded ? Config.box.expandedHeight : Config.box.collapsedHeight)

    Behavior on y {
        NumberAnimation {
            duration: view.isExpanded ? Config.box.expandDuration : Config.box.collapseDuration
            easing.type: view.isExpanded ? Easing.OutQuad : Easing.OutExpo
        }
    }
    Behavior on height {
        NumberAnimation {
            duration: view.isExpanded ? Config.box.expandDuration : Config.box.collapseDuration
            easing.type: view.isExpanded ? Easing.OutQuad : Easing.OutExpo
        }
    }

    Text {
        id: title
        x: Units.dp(Config.title.leftMargin)
        height: Units.dp(Config.title.height)
        text: qsTr(Strings.LABEL_RECENT_CONNECTIONS)
        textFormat: Text.PlainText
        color: Config.title.color
        font.family: "Montserrat"
        font.bold: true
        font.pixelSize: Units.dp(Config.title.fontSize)
    }

    Rectangle {
        anchors.right: parent.right
        width: Units.dp(Config.line.width)
        height: parent.height
        color: Config.line.color
    }

    ListView {
        id: list
        objectName: "recentsList"
        anchors.top: title.bottom
        anchors.topMargin: Units.dp(Config.list.topMargin)
        width: Units.dp(Config.list.width)
        height: view.height - Units.dp(Config.list.heightMargin)
        spacing: Units.dp(Config.list.spacing)
        clip: true
        snapMode: ListView.SnapToItem
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        highlightFollowsCurrentItem: false
        model: view.modelDescriptor
        onCountChanged: view.listCountChanged(count)
        Component.onCompleted: currentIndex = -1

        delegate: HubRecentsCell {
            id: cell
            objectName: "recentCell" + index
            hubName: modelData && modelData.hubName !== undefined ? modelData.hubName : ""
            hubId: modelData && modelData.hubId !== undefined ? modelData.hubId : ""
            isCurrent: ListView.isCurrentItem

            // One user action raises at most one signal: the mark is cleared after each.
            onPressedCell: {
                var wasSelected = cell.state === "selected"
                cell.manualEvent = true
                cell.editing = false
                if (wasSelected)
                    list.currentIndex = -1
                else
                    list.currentIndex = index
                cell.manualEvent = false
            }
            onHeldCell: {
                cell.manualEvent = true
                cell.editing = true
                list.currentIndex = index
                cell.manualEvent = false
            }
            onRemoveClicked: {
                view.deleteHubIdClicked(index)
                list.currentIndex = -1
            }
            onUserStateChanged: {
                if (newState === "none")
                    view.hubIdUnselected()
                else if (newState === "selected")
                    view.hubIdSelected(cell.hubId)
                else
                    view.hubIdEditing()
            }
        }
    }

    Image {
        objectName: "expandButton"
        x: Units.dp(Config.expandButton.leftMargin)
        anchors.bottom: parent.bottom
        width: Units.dp(Config.expandButton.size)
        height: width
        visible: list.count >= Config.expandButton.minimumEntries
        source: Assets.ICON_EXPAND.asset
        sourceSize: Qt.size(width, height)
        rotation: view.isExpanded ? 180 : 0
        MouseArea {
            anchors.fill: parent
            enabled: parent.visible
            onClicked: view.expandListClicked()
        }
    }
}
