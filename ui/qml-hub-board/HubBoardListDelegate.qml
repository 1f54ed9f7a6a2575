import QtQuick 2.15
import QtQml.Models 2.15
import "qrc:/components"
import "qrc:/qml-hub-board-elements"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets

// One board tile of the strip, or the "Add board" tile at its end. Press-and-hold lifts a board
// tile; dragged over another tile it takes that tile's place in the delegate model, and on release
// the new position goes to the host, which moves the board in the workspace's list.
Item {
    id: cell

    property var boardList: null
    property var workspaceModel: null
    property string myHubId: ""
    readonly property bool isAddBoardItem: model.position === -1
    readonly property bool isCurrentItem: workspaceModel !== null && model.position === workspaceModel.activeBoardNumber
    property bool isFloatingItem: false
    readonly property var presences: model.presencesToQml || []
    readonly property int visualIndex: DelegateModel.itemsIndex
    property point grabOffset: Qt.point(0, 0)
    property int dragDirection: 0
    property real lastX: 0

    function _boardModel() {
        return { uuid: model.uuid, name: model.name, description: model.description, position: model.position }
    }

    function _lift(mouse) {
        var layer = boardList.dragLayer
        var start = tile.mapToItem(layer, 0, 0)
        var pointer = area.mapToItem(layer, mouse.x, mouse.y)
        grabOffset = Qt.point(pointer.x - start.x, pointer.y - start.y)
        tile.parent = layer
        tile.x = start.x
        tile.y = start.y - Units.dp(10)
        lastX = tile.x
        dragDirection = 0
        isFloatingItem = true
        boardList.hasItemFloating = true
    }

    function _follow(mouse) {
        var layer = boardList.dragLayer
        var pointer = area.mapToItem(layer, mouse.x, mouse.y)
        tile.x = pointer.x - grabOffset.x
        if (tile.x !== lastX)
            dragDirection = tile.x > lastX ? 1 : -1
        lastX = tile.x
        // The drop zone of a tile is the tile itself, not the gap after it.
        var strip = boardList.strip
        var centre = layer.mapToItem(strip.contentItem, tile.x + tile.width / 2, tile.y + tile.height / 2)
        var index = strip.indexAt(centre.x, strip.contentItem.height / 2)
        if (index < 0 || index === visualIndex)
            return
        var target = strip.itemAtIndex(index)
        if (!target || target.isAddBoardItem || centre.x - target.x > Units.dp(200))
            return
        boardList.visualModel.items.move(visualIndex, index)
        strip.currentIndex = Math.max(0, Math.min(strip.count - 1, index + dragDirection))
    }

    function _land(report) {
        if (!isFloatingItem)
            return
        var newPosition = visualIndex + 1
        var home = model.position - 1
        if (visualIndex !== home)
            boardList.visualModel.items.move(visualIndex, home)
        tile.parent = cell
        tile.x = 0
        tile.y = 0
        isFloatingItem = false
        boardList.hasItemFloating = false
        boardList.strip.currentIndex = Qt.binding(function () { return boardList.currentIndex })
        if (report && newPosition !== model.position)
            boardList.changeBoardPosition(model.uuid, model.name, newPosition)
    }

    objectName: isAddBoardItem ? "addBoardTile" : "boardTile" + model.position
    width: Units.dp(215)
    height: Units.dp(144)
    visible: !model.isPlaceholder

    Connections {
        target: cell.boardList
        function onDragCancelled() { cell._land(false) }
    }

    // The empty place of a lifted tile.
    Rectangle {
        width: tile.width
        height: tile.height
        visible: cell.isFloatingItem
        color: "transparent"
        border.width: 1
        border.color: "#a0a0a8"
        radius: Units.dp(4)
    }

    Rectangle {
        id: tile
        objectName: "tile"
        width: Units.dp(200)
        height: Units.dp(144)
        radius: Units.dp(4)
        color: "#262a3b"
        opacity: cell.isFloatingItem ? 0.8 : 1
        border.width: cell.isCurrentItem ? Units.dp(2) : 0
        border.color: "#ffd100"
        z: cell.isFloatingItem ? 10 : 0

        Image {
            anchors.fill: parent
            anchors.bottomMargin: Units.dp(32)
            visible: !cell.isAddBoardItem && !!model.thumbsnail
            source: !cell.isAddBoardItem && model.thumbsnail ? "file://" + model.thumbsnail : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: false
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Units.dp(32)
            visible: !cell.isAddBoardItem
            color: "#181d30"
            Text {
                objectName: "boardName"
                anchors.fill: parent
                anchors.leftMargin: Units.dp(8)
                anchors.rightMargin: Units.dp(8)
                verticalAlignment: Text.AlignVCenter
                text: model.name || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.family: "Montserrat"
                font.weight: Font.Medium
                font.pixelSize: Units.dp(15)
            }
        }

        HubBoardPresencesList {
            objectName: "tilePresences"
            x: Units.dp(6)
            y: Units.dp(6)
            visible: !cell.isAddBoardItem
            model: cell.isAddBoardItem ? [] : cell.presences
            myHubId: cell.myHubId
            showLabel: false
        }

        Column {
            anchors.centerIn: parent
            visible: cell.isAddBoardItem
            spacing: Units.dp(8)
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(24); height: width
                source: Assets.ICON_ADD_BOARD.asset
                sourceSize: Qt.size(width, height)
            }
            Text {
                text: qsTr(Strings.LABEL_ADD_BOARD)
                textFormat: Text.PlainText
                color: "white"
                font.family: "Montserrat"
                font.pixelSize: Units.dp(15)
            }
        }

        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: {
                if (cell.isFloatingItem)
                    return
                if (cell.isAddBoardItem)
                    cell.boardList.addBoard(-1)
                else if (!cell.isCurrentItem)
                    cell.boardList.boardSelected(model.position)
            }
            onPressAndHold: {
                if (cell.isAddBoardItem || cell.boardList.hasItemFloating)
                    return
                preventStealing = true
                cell._lift(mouse)
            }
            onPositionChanged: {
                if (cell.isFloatingItem)
                    cell._follow(mouse)
            }
            onReleased: {
                preventStealing = false
                cell._land(true)
            }
            onCanceled: {
                preventStealing = false
                cell._land(false)
            }
        }

        // The current board's actions.
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: Units.dp(32)
            visible: cell.isCurrentItem && !cell.isFloatingItem
            color: "#000000"
            opacity: 0.4
        }
        Row {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -Units.dp(16)
            spacing: Units.dp(16)
            visible: cell.isCurrentItem && !cell.isFloatingItem
            Image {
                objectName: "renameIcon"
                width: Units.dp(24); height: width
                source: Assets.BUTTON_RENAME_BOARD.asset
                sourceSize: Qt.size(width, height)
                MouseArea { anchors.fill: parent; onClicked: cell.boardList.renameBoard(cell._boardModel()) }
            }
            Image {
                objectName: "duplicateIcon"
                width: Units.dp(24); height: width
                source: Assets.BUTTON_DUPLICATE_BOARD.asset
                sourceSize: Qt.size(width, height)
                MouseArea { anchors.fill: parent; onClicked: cell.boardList.duplicateBoard(cell._boardModel()) }
            }
            Image {
                objectName: "deleteIcon"
                width: Units.dp(24); height: width
                source: Assets.BUTTON_REMOVE_BOARD.asset
                sourceSize: Qt.size(width, height)
                opacity: cell.workspaceModel && cell.workspaceModel.numberOfBoards > 1 ? 1 : 0.4
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (cell.workspaceModel && cell.workspaceModel.numberOfBoards > 1)
                            cell.boardList.removeBoard(cell._boardModel())
                    }
                }
            }
        }
    }
}
