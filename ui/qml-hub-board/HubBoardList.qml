import QtQuick 2.15
import QtQml.Models 2.15
import "qrc:/components"

// The strip of board tiles above the board panel. Tiles are reordered by press-and-hold and drag
// through a delegate model, so the board list itself only changes when the host moves the board.
Item {
    id: list

    property real yClosed: 0
    property real yOpened: 0
    property int currentIndex: 0
    property bool hasItemFloating: false
    property var workspaceModel: null
    // This hub's id, for its own bubble on the tiles.
    property string myHubId: ""
    readonly property alias strip: strip
    readonly property alias visualModel: visualModel
    readonly property alias dragLayer: dragLayer

    signal addBoard(int boardPosition)
    signal boardSelected(int position)
    signal renameBoard(var boardModel)
    signal duplicateBoard(var boardModel)
    signal removeBoard(var boardModel)
    signal changeBoardPosition(string boardId, string boardName, int newPosition)
    // Raised by the model's cancelMove for the tile being dragged.
    signal dragCancelled()

    function open() {
        visible = true
        state = "open"
        slide.stop()
        slide.to = yOpened
        slide.start()
    }

    function close() {
        state = "close"
        slide.stop()
        slide.to = yClosed
        slide.start()
    }

    width: Units.dp(1000)
    height: Units.dp(180)
    y: yClosed
    visible: false
    state: "close"
    states: [ State { name: "open" }, State { name: "close" } ]

    onVisibleChanged: {
        if (visible && currentIndex >= 0)
            strip.positionViewAtIndex(currentIndex, ListView.Contain)
    }

    NumberAnimation {
        id: slide
        target: list
        property: "y"
        duration: 500
        easing.type: Easing.OutQuad
        onFinished: {
            if (list.state === "close")
                list.visible = false
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -radius
        radius: Units.dp(14)
        color: "#181d30"
        opacity: 0.85
    }
    Item {
        anchors.fill: parent
        clip: true

        ListView {
            id: strip
            objectName: "boardStrip"
            anchors.fill: parent
            anchors.topMargin: Units.dp(18)
            anchors.bottomMargin: Units.dp(18)
            leftMargin: Units.dp(18)
            rightMargin: Units.dp(18)
            orientation: ListView.Horizontal
            boundsBehavior: Flickable.StopAtBounds
            interactive: !list.hasItemFloating
            currentIndex: list.currentIndex
            highlightFollowsCurrentItem: false
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && count > 0)
                    positionViewAtIndex(currentIndex, ListView.Contain)
            }
            cacheBuffer: Units.dp(215) * 4
            model: visualModel
        }

        // Floating tiles are drawn here, over the strip, so that they can leave their cells.
        Item {
            id: dragLayer
            objectName: "dragLayer"
            anchors.fill: strip
        }
    }

    DelegateModel {
        id: visualModel
        model: list.workspaceModel ? list.workspaceModel.boards : null
        delegate: HubBoardListDelegate {
            boardList: list
            workspaceModel: list.workspaceModel
            myHubId: list.myHubId
        }
    }

    Connections {
        target: list.workspaceModel ? list.workspaceModel.boards : null
        ignoreUnknownSignals: true
        function onCancelMove() { list.dragCancelled() }
    }
}
