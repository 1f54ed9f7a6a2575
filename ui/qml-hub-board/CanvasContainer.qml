import QtQuick 2.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/qml-hub-board-elements"
import "qrc:/config.js" as Config
import "qrc:/strings.js" as Strings

// The open whiteboard inside a flickable view, with its navigation frame, pie menu, zoom and
// undo/redo buttons, and the hosts of the board list, board panel and document panel. The
// workspace screen makes one around each new whiteboard; a board switch keeps it.
Item {
    id: container

    property var target: null            // the WhiteboardCanvas
    property var navPanel: null          // the native navigation panel
    property var window: null            // the main window
    property var workspaceModel: null
    property bool centerPos: true
    property bool webengineSelected: false
    property int throwableObjectsCount: 0
    property point initialVisiblePos: Qt.point(0, 0)
    property size initialVisibleSize: Qt.size(0, 0)
    property bool barInProgress: false
    readonly property real currentZoomFactor: bottomToolbar.canvasZoomValue
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property bool locked: canvasManager !== null && canvasManager.locked
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    // This hub's id: its own bubble on the strip's tiles is drawn apart from the other hubs'.
    readonly property string myHubId: serviceManager ? serviceManager.hubId : ""
    readonly property alias flickable: flick
    readonly property alias canvasToolbar: toolbar
    readonly property alias bottomToolbar: bottomToolbar
    readonly property alias navigationFrame: navigationFrame
    property var boardList: null
    property var boardPanel: null
    property var documentPanel: null
    property var documentHost: null
    // Where the board dialogs lie: the workspace screen puts them over itself.
    property Item dialogParent: container
    readonly property alias boardDialogs: boardDialogs
    // The position the strip has just dropped a board at; the strip's view stays there through
    // the change of the active board's number that the move makes.
    property int droppedBoardPosition: -1

    // The visible part of the board, in board units, to the whiteboard and the navigation panel.
    function updateVisibleArea() {
        if (!target || target.width <= 0 || target.height <= 0)
            return
        var size = Qt.size(flick.visibleArea.widthRatio * target.width, flick.visibleArea.heightRatio * target.height)
        var pos = Qt.point(flick.visibleArea.xPosition * target.width, flick.visibleArea.yPosition * target.height)
        target.visibleAreaSize = size
        target.visibleAreaPos = pos
        if (navPanel) {
            var ratio = navigationFrame.width / target.width
            navPanel.visibleAreaSize = Qt.size(size.width * ratio, size.height * ratio)
            navPanel.visibleAreaPos = Qt.point(pos.x * ratio, pos.y * ratio)
        }
    }

    // The whiteboard within the scaled content, keeping the point in view; centred once.
    function updateFlickable() {
        if (!target)
            return
        var zoom = currentZoomFactor
        var centreX = flick.contentWidth > 0 ? (flick.contentX + flick.width / 2) / flick.contentWidth : 0.5
        var centreY = flick.contentHeight > 0 ? (flick.contentY + flick.height / 2) / flick.contentHeight : 0.5
        flick.contentWidth = target.width * zoom
        flick.contentHeight = target.height * zoom
        target.x = (target.width * zoom - target.width) / 2
        target.y = (target.height * zoom - target.height) / 2
        if (centerPos) {
            centreX = 0.5
            centreY = 0.5
        }
        flick.contentX = _clamp(centreX * flick.contentWidth - flick.width / 2, flick.contentWidth - flick.width)
        flick.contentY = _clamp(centreY * flick.contentHeight - flick.height / 2, flick.contentHeight - flick.height)
    }

    function initVisibleArea() {
        if (!target)
            return
        target.scale = currentZoomFactor
        initialVisiblePos = target.visibleAreaPos
        initialVisibleSize = target.visibleAreaSize
    }

    function _activeNumber() {
        return workspaceModel ? workspaceModel.activeBoardNumber : -1
    }

    // Choosing a board (the strip, previous, next) sets the workspace's active board; the
    // workspace screen then closes the open one and opens it.
    function selectBoard(position) {
        if (!workspaceModel || locked || position < 1 || position > workspaceModel.numberOfBoards)
            return
        if (position !== workspaceModel.activeBoardNumber)
            workspaceModel.activeBoardNumber = position
    }

    // The strip shows the active board's tile as its current one.
    function _followActiveBoard() {
        if (!boardList)
            return
        var position = droppedBoardPosition >= 1 ? droppedBoardPosition : _activeNumber()
        boardList.currentIndex = Math.max(-1, position - 1)
    }

    // A board dropped at a new place: the workspace's own order changes at once, the service's
    // follows through the hub controller.
    function moveBoard(boardId, boardName, position) {
        if (!workspaceModel)
            return
        droppedBoardPosition = position
        workspaceModel.changeBoardPosition(boardId, position)
        droppedBoardPosition = -1
        if (connectionManager && canvasManager)
            connectionManager.updateBoard(canvasManager.currentCanvasId, boardId, boardName, position)
    }

    function _clamp(value, maximum) {
        return Math.max(0, Math.min(value, Math.max(0, maximum)))
    }

    function _zoom(step) {
        if (!target)
            return
        var next = bottomToolbar.canvasZoomValue + step
        if (next < bottomToolbar.minimumCanvasZoomValue - 1e-6 || next > bottomToolbar.maximumCanvasZoomValue + 1e-6)
            return
        if (step < 0 && target.width < 1.25 * target.visibleAreaSize.width)
            return
        bottomToolbar.canvasZoomValue = next
        target.scale = next
        updateFlickable()
        updateVisibleArea()
    }

    // A press in the navigation frame moves the view there.
    function moveTo(visibleX, visibleY) {
        if (!target)
            return
        var z = currentZoomFactor
        var factor = Config.whiteboardSizeFactor
        var x = (visibleX * factor - initialVisiblePos.x) * z + (target.width * z - initialVisibleSize.width) * 0.5
        var y = (visibleY * factor - initialVisiblePos.y) * z + (target.height * z - initialVisibleSize.height) * 0.5
        flick.contentX = _clamp(x, flick.contentWidth - flick.width)
        flick.contentY = _clamp(y, flick.contentHeight - flick.height)
        centerPos = false
        updateVisibleArea()
    }

    function _layoutNavigation() {
        if (!target || target.width <= 0)
            return
        var width = target.width * 0.2 * (container.width / target.width)
        navigationFrame.width = width
        navigationFrame.height = width * target.height / target.width
        if (navPanel) {
            navPanel.parent = navigationFrame.navigationContainer
            navPanel.width = navigationFrame.width
            navPanel.height = navigationFrame.height
        }
    }

    function _adopt() {
        if (!target)
            return
        target.parent = flick.contentItem
        target.visible = true
        target.enabled = true
        target.clip = true
        _layoutNavigation()
        toolbar.opacity = 1
        bottomToolbar.opacity = 1
    }

    anchors.fill: parent

    onTargetChanged: _adopt()
    onWorkspaceModelChanged: _followActiveBoard()
    onWidthChanged: _layoutNavigation()
    onHeightChanged: _layoutNavigation()

    Component.onCompleted: {
        _adopt()
        var factory = screenFactory
        boardList = factory.create(factory.files.boardList, container, {
            workspaceModel: Qt.binding(function () { return container.workspaceModel }),
            x: Qt.binding(function () { return (container.width - boardList.width) / 2 }),
            yClosed: container.height, yOpened: container.height - Units.dp(380)
        })
        if (boardList) {
            boardList.myHubId = Qt.binding(function () { return container.myHubId })
            _followActiveBoard()
            boardList.boardSelected.connect(selectBoard)
            boardList.addBoard.connect(function (position) { boardDialogs.openAdd(boardDialogs.newBoardTab, position) })
            boardList.renameBoard.connect(function (board) { boardDialogs.openRename(board) })
            boardList.duplicateBoard.connect(function (board) { boardDialogs.openAdd(boardDialogs.duplicateBoardTab, board.position) })
            boardList.removeBoard.connect(function (board) { boardDialogs.openDelete(board) })
            boardList.changeBoardPosition.connect(moveBoard)
        }
        boardPanel = factory.create(factory.files.boardPanel, container, {
            workspaceModel: Qt.binding(function () { return container.workspaceModel }),
            x: Qt.binding(function () { return (container.width - boardPanel.width) / 2 }),
            y: Qt.binding(function () { return container.height - boardPanel.height - Units.dp(48) }),
            z: 5
        })
        if (boardPanel) {
            boardPanel.enabled = Qt.binding(function () { return !container.locked && !container.barInProgress })
            boardPanel.boardsPaginationLabelText = Qt.binding(function () {
                if (!container.workspaceModel)
                    return qsTr(Strings.LABEL_BOARDS)
                return qsTr(Strings.LABEL_BOARD_OF).arg(container._activeNumber()).arg(container.workspaceModel.numberOfBoards)
            })
            boardPanel.leftBoardButtonEnabled = Qt.binding(function () { return container._activeNumber() > 1 })
            boardPanel.rightBoardButtonEnabled = Qt.binding(function () {
                return container.workspaceModel !== null && container._activeNumber() < container.workspaceModel.numberOfBoards
            })
            boardPanel.addBoard.connect(function () { boardDialogs.openAdd(boardDialogs.newBoardTab, container._activeNumber()) })
            boardPanel.previousBoard.connect(function () { selectBoard(_activeNumber() - 1) })
            boardPanel.nextBoard.connect(function () { selectBoard(_activeNumber() + 1) })
            boardPanel.showBoards.connect(function () {
                boardPanel.boardListVisible = true
                if (boardList)
                    boardList.open()
            })
            boardPanel.hideBoards.connect(function () {
                boardPanel.boardListVisible = false
                if (boardList)
                    boardList.close()
            })
        }
        // The strip takes presses only while the panel does (no items loading, the canvas free).
        if (boardList)
            boardList.enabled = Qt.binding(function () { return (boardPanel ? boardPanel.enabled : !container.barInProgress) && !container.locked })
        // The documents: the panel's button, the panel, its chooser and questions, the windows.
        documentHost = factory.create(factory.files.documentHost, container, { buttonAnchor: canvasButtons, z: 2 })
        if (documentHost) {
            // The document windows lie in this view beside the toolbar: the one in use goes just
            // below the toolbar, so the pie menu is never hidden by a window.
            documentHost.focusedWindowZ = Qt.binding(function () { return toolbar.z - 0.5 })
            documentHost.locked = Qt.binding(function () { return container.locked })
            documentPanel = documentHost.documentPanel
        }
    }

    ScreenFactory {
        id: screenFactory
    }

    HubBoardDialogs {
        id: boardDialogs
        workspaceModel: container.workspaceModel
        dialogParent: container.dialogParent
    }

    Connections {
        target: container.workspaceModel
        ignoreUnknownSignals: true
        function onActiveBoardNumberChanged() { container._followActiveBoard() }
    }

    Flickable {
        id: flick
        objectName: "canvasFlickable"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        interactive: container.target !== null
                     && (!container.target.hasSelected
                         || container.target.currentShape === MoxelTypes.Cursor
                         || !container.target.touchMode)
                     && container.target.touchActions
                     && !container.webengineSelected
        onContentXChanged: container.updateVisibleArea()
        onContentYChanged: container.updateVisibleArea()
        onMovementEnded: container.centerPos = false
        onWidthChanged: container.updateVisibleArea()
        onHeightChanged: container.updateVisibleArea()
    }

    NavigationPanel {
        id: navigationFrame
        objectName: "navigationFrame"
        x: Units.dp(24)
        y: container.height - height - Units.dp(96)
        enabled: !container.locked
        navigationObj: container.navPanel
        boundsItem: container
        scaleForCenter: container.target && container.target.width > 0 ? width / container.target.width : 1
        canvasZoomValue: container.currentZoomFactor
        visible: bottomToolbar.compassButton.checked
        onVisibleAreaChanged: container.moveTo(visibleX, visibleY)
        onCloseNavigationPanel: bottomToolbar.compassButton.checked = false
    }

    CanvasToolbar {
        id: toolbar
        objectName: "canvasToolbar"
        // Above the document windows (the one in use lies just below it), below the document panel.
        z: 1
        x: container.width - width - Units.dp(40)
        y: (container.height - height) / 2
        opacity: 0
        target: container.target
        container: container
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }

    Column {
        id: canvasButtons
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(24)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(72)
        spacing: Units.dp(12)

        UndoRedoButtons {
            id: undoRedo
            objectName: "undoRedoButtons"
            enabled: !container.locked
            undoEnabled: container.target !== null && container.target.undoEnabled
            redoEnabled: container.target !== null && container.target.redoEnabled
            onUndoClicked: if (container.canvasManager) container.canvasManager.undo()
            onRedoClicked: if (container.canvasManager) container.canvasManager.redo()
        }

        BottomToolbar {
            id: bottomToolbar
            objectName: "bottomToolbar"
            opacity: 0
            enabled: !container.locked
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }
    }

    Connections {
        target: bottomToolbar.zoomInButton
        ignoreUnknownSignals: true
        function onClicked() { container._zoom(0.25) }
    }

    Connections {
        target: bottomToolbar.zoomOutButton
        ignoreUnknownSignals: true
        function onClicked() { container._zoom(-0.25) }
    }

    // A board this hub has just added (or copied) is opened: the controller names its position
    // once the workspace's boards hold it.
    Connections {
        target: container.connectionManager
        ignoreUnknownSignals: true
        function onBoardCreatedSuccesfully(pageOrder) { container.selectBoard(pageOrder) }
    }

    Connections {
        target: container.canvasManager
        ignoreUnknownSignals: true
        function onProgressBarStart() { container.barInProgress = true }
        function onProgressBarFinished() { container.barInProgress = false }
        function onProgressBarCanceled() { container.barInProgress = false }
        function onProgressBarFail() { container.barInProgress = false }
    }

    // A long press moves the pie menu there once the press's own animation has run.
    Connections {
        target: container.target
        ignoreUnknownSignals: true
        function onLongPressStarted(point) {
            pieMove.point = point
            pieMove.restart()
        }
    }

    Timer {
        id: pieMove
        property point point: Qt.point(0, 0)
        interval: 200
        onTriggered: {
            if (flick.moving || !container.target)
                return
            var local = container.target.mapToItem(container, point.x, point.y)
            toolbar.x = container._clamp(local.x - toolbar.width / 2, container.width - toolbar.width)
            toolbar.y = container._clamp(local.y - toolbar.height / 2, container.height - toolbar.height)
        }
    }
}
