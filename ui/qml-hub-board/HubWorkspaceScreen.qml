import QtQuick 2.15
import Moxel 1.0
import Canvas 1.0
import "qrc:/components"
import "qrc:/qml-hub-board-elements"
import "qrc:/strings.js" as Strings
import "qrc:/math.js" as Maths
import "qrc:/config-hub.js" as Config
import "qrc:/items.js" as Items

// The screen of one open workspace: the board it shows (through CANVAS_MANAGER), board switches
// in the order the hub server needs them (the old board's picture, its close, the new open),
// thumbnails of a changed board, the load progress, the notices of other hubs, and the other hubs
// beside the board's name with the connected-hubs panel that takes this hub to their boards.
Item {
    id: screen

    property string hubName: ""
    property string roomId: ""
    property string workspaceId: ""

    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var workspacesListControl: typeof WORKSPACES_LIST_CONTROL !== "undefined" ? WORKSPACES_LIST_CONTROL : null

    readonly property var workspaceModel: workspacesListControl ? workspacesListControl.activeWorkspace : null
    readonly property var activeBoard: workspaceModel ? workspaceModel.activeBoard : null
    readonly property int activeBoardNumber: workspaceModel ? workspaceModel.activeBoardNumber : -1
    property string openedBoard: ""
    // The board asked of the hub server and not answered yet; empty when none.
    property string requestedBoard: ""
    property bool closingBoard: false
    property var canvas: null
    readonly property bool documentPanelOpen: !!(canvas && canvas.documentPanel && canvas.documentPanel.state === "open")
    property bool started: false
    property bool destroyingCanvasManager: false
    property bool surfaceReady: false
    property bool boardLoading: false
    property int numItems: 0
    property int numItemsLoaded: 0
    property var currentTextEditor: null
    property var currentOfficeDocument: null
    property var topPanel: null
    property string reportedBoardList: ""
    property var errorMessage: null
    // The box that tells of changes that could not be stored; it hides by itself.
    property var notStoredDialog: null
    // Shapes waiting for their drag area, made a slice at a time between frames.
    property var pendingDragAreas: []
    property int dragAreaSliceMs: 20
    // The other hubs in the workspace, for the connected-hubs label and its panel.
    readonly property var otherHubs: {
        var found = []
        var presences = workspaceModel ? workspaceModel.presencesToQml : []
        var own = serviceManager ? serviceManager.hubId : ""
        for (var i = 0; i < presences.length; ++i) {
            if (presences[i] && presences[i].hubId !== own)
                found.push(presences[i])
        }
        return found
    }
    property var connectedHubsMenu: null
    readonly property bool locked: canvasManager !== null && canvasManager.locked
    readonly property alias progressPanel: progressPanel
    readonly property alias progressShown: progressLayer.visible
    // The code of a board that was read (any other comes with an error).
    readonly property int boardLoadedCode: 200
    // Drawing surfaces kept ready for new strokes.
    readonly property int numCanvasSurfaces: 4

    signal fullLoaded()
    signal whiteboardLoaded()
    signal itemsLoaded()
    signal whiteboardClosed()
    signal inviteClicked()

    // The active board changed: close the open one first (its picture, then the hub server's
    // close), or open the new one at once.
    function _onActiveBoardChanged() {
        if (!workspaceModel || activeBoardNumber < 1 || !activeBoard)
            return
        // A board that is gone (deleted, or missing from the workspace's latest list) has no
        // picture to keep and nothing the hub server could close.
        if (openedBoard !== "" && !workspaceModel.hasBoard(openedBoard)) {
            openedBoard = ""
            closingBoard = false
        }
        if (openedBoard === activeBoard.uuid)
            return
        if (openedBoard !== "") {
            _startProgress()
            closingBoard = true
            if (canvas && canvas.target)
                canvas.target.saveAsImage(Qt.size(1920, 1080), openedBoard)
            else
                _closeOpenedBoard()
            if (canvasManager)
                canvasManager.hasChanges = false
            return
        }
        _openActiveBoard()
    }

    // The hub server is asked once for the active board.
    function _openActiveBoard() {
        if (!connectionManager || !workspaceModel || !activeBoard || requestedBoard === activeBoard.uuid)
            return
        requestedBoard = activeBoard.uuid
        connectionManager.openBoard(workspaceModel.uuid, activeBoard.uuid)
    }

    function _closeOpenedBoard() {
        if (closingBoard && connectionManager && workspaceModel)
            connectionManager.closeBoard(workspaceModel.uuid, openedBoard)
    }

    function _onExportedAsImage(filePath, identifier) {
        if (filePath && workspaceModel) {
            workspaceModel.setBoardThumbsnailLocalPath(identifier, filePath)
            if (connectionManager)
                connectionManager.uploadThumbnail(filePath, workspaceModel.uuid, identifier)
        }
        _closeOpenedBoard()
    }

    function _startProgress() {
        numItems = 0
        numItemsLoaded = 0
        progressPanel.updateProgressBar(0.01)
        progressLayer.visible = true
    }

    function _hideProgress() {
        progressLayer.visible = false
    }

    // The board covers the home and settings screens; the sign-in splash has closed by now.
    function _hideOtherScreens() {
        var home = mainWindow.hubHomeScreenComponent
        if (home && home.homeScreen)
            home.homeScreen.visible = false
        var manage = mainWindow.manageHubScreenComponent
        if (manage && typeof manage.destroyManageScreen === "function")
            manage.destroyManageScreen()
    }

    function _onWhiteboardCreated(whiteboard, navigationPanel, errorCode) {
        _hideOtherScreens()
        if (!whiteboard) {
            Logger.error("main::Canvas.WhiteboardCanvas::onWhiteboardCreated", "Error getting Canvas", errorCode)
            if (errorCode !== boardLoadedCode)
                _showBoardLoadError(errorCode)
            return
        }
        started = true
        if (canvasFactory.status !== Component.Ready) {
            Logger.error("main::Canvas.WhiteboardCanvas::onWhiteboardCreated", "Error creating canvas container component")
            return
        }
        setupWhiteboard(whiteboard)
        if (canvas)
            canvas.destroy()
        canvas = canvasFactory.createObject(canvasHolder, {
            target: whiteboard,
            navPanel: navigationPanel,
            window: mainWindow,
            workspaceModel: Qt.binding(function () { return screen.workspaceModel }),
            dialogParent: screen
        })
        if (topPanel && topPanel.whiteboard !== undefined)
            topPanel.whiteboard = whiteboard
        canvas.updateFlickable()
        canvas.updateVisibleArea()
        canvas.initVisibleArea()
        whiteboardLoaded()
        _reportDrawable()
    }

    function _showBoardLoadError(errorCode) {
        var dialog = boardErrorFactory.createObject(screen, {
            title: qsTr(Strings.TITLE_BOARD_LOAD_ERROR),
            message: qsTr(Strings.TEXT_BOARD_LOAD_ERROR).arg(Maths.toHex(errorCode))
        })
        dialog.show()
        TEST_MARKERS.mark("HubWorkspaceScreen.boardLoadError", JSON.stringify(dialog.title), JSON.stringify(dialog.message))
    }

    function setupWhiteboard(whiteboard) {
        whiteboard.itemCompleted.connect(_onItemCompleted)
        whiteboard.longPressStarted.connect(function () {})
        whiteboard.surfaceReady.connect(function () {
            if (mainWindow.hubBoardComponent && mainWindow.hubBoardComponent.board)
                mainWindow.hubBoardComponent.board.loadingWS = false
            surfaceReady = true
            _reportDrawable()
        })
        whiteboard.captureFinished.connect(function () {
            mainWindow.opacity = 1
            if (canvas)
                canvas.canvasToolbar.defaultTool()
        })
        whiteboard.flickableChanged.connect(function (clickedShape) { _onFlickableChanged(whiteboard, clickedShape) })
        whiteboard.windowChanged.connect(function (window) {
            if (window)
                whiteboard.createCanvasSurface(numCanvasSurfaces)
        })
        whiteboard.exportedAsImage.connect(_onExportedAsImage)
        if (canvasManager)
            canvasManager.enableWhiteboard()
        whiteboard.propagateComposedEvents = true
    }

    function _onItemCompleted(shape) {
        if (!shape || !canvas)
            return
        shape.transformOrigin = Item.Center
        // Made between frames: a board of many shapes would otherwise make all their drag areas
        // at once and hold up the GUI thread for a second or more.
        pendingDragAreas.push({ shape: shape, target: canvas.target })
        dragAreaTimer.start()
        if (shape.type === MoxelTypes.Text || shape.type === MoxelTypes.PostIt) {
            var editor = textEditorFactory.createObject(shape, { canvas: canvas.target, shape: shape, container: canvas })
            if (editor && shape.createByUser)
                editor.edit()
        } else if (shape.type === MoxelTypes.OfficeDocument) {
            _attachDocumentViewer(shape)
        }
    }

    // Makes the queued drag areas for at most dragAreaSliceMs, then lets a frame through. The
    // window's incubation controller would make only a few per frame, and a large board would
    // re-render its cache for every one of those frames for minutes.
    function _makeDragAreas() {
        var started = Date.now()
        var made = 0
        while (made < pendingDragAreas.length && Date.now() - started < dragAreaSliceMs) {
            var pending = pendingDragAreas[made++]
            // A shape that went in the meantime is skipped: a board switch takes the board's shapes
            // off the scene at once (no parent) and deletes them a slice at a time. A deleted shape
            // is still a true reference in JavaScript, but its parent reads undefined.
            if (!pending.shape || !pending.shape.parent || !pending.target)
                continue
            dragFactory.createObject(pending.shape, { shape: pending.shape, target: pending.target })
        }
        pendingDragAreas.splice(0, made)
        if (pendingDragAreas.length === 0)
            dragAreaTimer.stop()
    }

    function _attachDocumentViewer(shape) {
        var viewer = factory.create("qrc:/components/OfficeDocumentViewer.qml", shape, {
            canvas: canvas.target, shape: shape, container: canvas,
            maxWidth: 2000, maxHeight: 2000,
            documentUri: shape.url + "?ts=" + Date.now() + "&user=" + encodeURIComponent(hubName)
        })
        if (!viewer)
            return
        viewer.errorLoadingDocument.connect(function (message) {
            if (message.indexOf("HUB:error:") >= 0) {
                Logger.error("HubWorkspaceScreen.errorLoadingDocument", message)
                viewer.showErrorWhenLoadingDocument()
            }
        })
        viewer.webengineFocus.connect(function (focus) { if (canvas) canvas.webengineSelected = focus })
        currentOfficeDocument = viewer
    }

    function _onFlickableChanged(whiteboard, clickedShape) {
        if (clickedShape && (clickedShape.type === MoxelTypes.Text || clickedShape.type === MoxelTypes.PostIt)) {
            currentTextEditor = clickedShape
            whiteboard.textEditorActive = true
            return
        }
        if (whiteboard.currentShape !== MoxelTypes.Text && whiteboard.currentShape !== MoxelTypes.PostIt) {
            whiteboard.forceActiveFocus()
            whiteboard.textEditorActive = false
        }
    }

    // The board is drawable once its surface is ready and its shapes are all on screen.
    function _reportDrawable() {
        if (surfaceReady && !boardLoading && canvas && activeBoard)
            TEST_MARKERS.mark("HubWorkspaceScreen.boardShown", activeBoard.uuid, canvas.target.getShapesNumber())
        _reportBoardList()
    }

    // The board panel's label and the workspace's board names in board order, each as JSON,
    // whenever one of them changes while a board is shown.
    function _reportBoardList() {
        if (!canvas || !canvas.boardPanel || !workspaceModel)
            return
        var label = JSON.stringify(String(canvas.boardPanel.boardsPaginationLabelText))
        var names = JSON.stringify(workspaceModel.boardNames())
        if (label + " " + names === reportedBoardList)
            return
        reportedBoardList = label + " " + names
        TEST_MARKERS.mark("HubWorkspaceScreen.boardList", label, names)
    }

    function _destroyCanvas() {
        surfaceReady = false
        started = false
        if (canvas) {
            canvas.destroy()
            canvas = null
        }
    }

    // Changes given up: said in the board's message box, which goes by itself after a few seconds
    // (or with its OK) so that the board is not held for long. A newer message replaces the text.
    function _showNotStored(message) {
        if (!notStoredDialog) {
            notStoredDialog = notStoredFactory.createObject(screen, { title: qsTr(Strings.TITLE_CHANGES_NOT_STORED) })
            if (!notStoredDialog)
                return
        }
        notStoredDialog.message = message
        notStoredDialog.show()
        notStoredTimer.restart()
        TEST_MARKERS.mark("HubWorkspaceScreen.notStored", JSON.stringify(message))
    }

    function _hideNotStored() {
        notStoredTimer.stop()
        if (notStoredDialog)
            notStoredDialog.hide()
    }

    function _notice(text, saved) {
        TEST_MARKERS.mark("HubWorkspaceScreen.notice", text)
        noticeFactory.createObject(screen, { text: text, targetY: Units.dp(saved ? 96 : 36) })
    }

    function _onWorkspaceDeleted() {
        var owner = canvasManager && serviceManager && canvasManager.currentCanvasOwnerId === serviceManager.hubId
        if (mainWindow.hubWorkspacesScreenComponent && mainWindow.hubWorkspacesScreenComponent.loaded && owner) {
            _closeWorkspace()
            return
        }
        if (mainWindow.hubBoardComponent)
            mainWindow.hubBoardComponent.boardScreenState = Config.boardScreenStates.error
        if (errorMessage)
            return
        errorMessage = messageFactory.createObject(screen, {
            textValue: qsTr(Strings.TEXT_SESSION_DELETED),
            buttonTextValue: qsTr(Strings.BUTTON_BACK_HOME),
            z: 900
        })
        errorMessage.buttonClicked.connect(function () {
            _closeWorkspace()
            if (mainWindow.hubBoardComponent)
                mainWindow.hubBoardComponent.boardScreenState = Config.boardScreenStates.initial
        })
        errorMessage.hidden.connect(function () {
            var message = errorMessage
            errorMessage = null
            message.destroy()
        })
        errorMessage.show()
    }

    // The connected-hubs panel shows while it has the focus; the label gives and takes it.
    function _toggleConnectedHubs() {
        if (!connectedHubsMenu)
            return
        if (connectedHubsMenu.activeFocus)
            connectedHubsMenu.focus = false
        else
            connectedHubsMenu.forceActiveFocus()
    }

    function _makeConnectedHubsMenu() {
        var menu = factory.create(factory.files.connectedHubsMenu, screen, { objectName: "connectedHubsMenu", z: 11 })
        if (!menu)
            return
        menu.x = Qt.binding(function () { return connectedHubsLabel.x })
        menu.y = Qt.binding(function () { return connectedHubsLabel.y + connectedHubsLabel.height + Units.dp(8) })
        menu.presences = Qt.binding(function () { return screen.workspaceModel ? screen.workspaceModel.presencesToQml : [] })
        menu.myHubId = Qt.binding(function () { return screen.serviceManager ? screen.serviceManager.hubId : "" })
        menu.myActiveBoard = Qt.binding(function () { return screen.activeBoardNumber })
        menu.visible = Qt.binding(function () { return menu.activeFocus && connectedHubsLabel.visible && connectedHubsLabel.enabled })
        menu.goTo.connect(function (activeBoard) {
            if (screen.workspaceModel)
                screen.workspaceModel.activeBoardNumber = activeBoard
            menu.focus = false
        })
        connectedHubsMenu = menu
    }

    function _closeWorkspace() {
        if (!canvasManager)
            return
        var id = canvasManager.currentCanvasId
        if (connectionManager)
            connectionManager.closeWorkspace(id)
        canvasManager.closeCanvas(id)
    }

    anchors.fill: parent

    // The number and the board itself both announce a new active board, and a deletion reaches
    // the workspace before this screen: the screen acts once, when all of it has arrived.
    onActiveBoardNumberChanged: Qt.callLater(_onActiveBoardChanged)
    // A lock, or the last other hub gone, closes the connected-hubs panel for good.
    onLockedChanged: if (locked && connectedHubsMenu) connectedHubsMenu.focus = false
    onOtherHubsChanged: {
        if (otherHubs.length === 0 && connectedHubsMenu)
            connectedHubsMenu.focus = false
        TEST_MARKERS.mark("HubWorkspaceScreen.otherHubs", JSON.stringify(otherHubs.map(function (hub) { return String(hub.hubName || "") })))
    }
    onActiveBoardChanged: Qt.callLater(_onActiveBoardChanged)

    Component.onCompleted: {
        mainWindow.boardWorkspaceWindow = screen
        if (canvasManager)
            canvasManager.startPersistence()
        topPanel = factory.create(factory.files.topPanel, screen, { z: 10 })
        if (topPanel) {
            // At the top right of the screen, as the buttons' own row is right-aligned.
            topPanel.anchors.top = screen.top
            topPanel.anchors.topMargin = Units.dp(20)
            topPanel.anchors.right = screen.right
            topPanel.anchors.rightMargin = Units.dp(15)
            topPanel.enabled = Qt.binding(function () { return !screen.locked })
            // The open document panel's preview box takes the same corner: the panel lies over it.
            topPanel.z = Qt.binding(function () { return screen.documentPanelOpen ? -1 : 10 })
            if (topPanel.inviteClicked)
                topPanel.inviteClicked.connect(screen.inviteClicked)
            // The sharing panel exports the open workspace's boards.
            topPanel.workspaceModel = Qt.binding(function () { return screen.workspaceModel })
            // A minimized call is offered back on the top panel until it ends.
            topPanel.callViewMinimized = Qt.binding(function () {
                var host = mainWindow.hubBoardComponent
                return !!host && typeof host.isMinimized === "function" && host.isMinimized()
            })
            topPanel.restoreCallView.connect(function () {
                if (mainWindow.hubBoardComponent && typeof mainWindow.hubBoardComponent.setMinimized === "function")
                    mainWindow.hubBoardComponent.setMinimized(false)
            })
            topPanel.sharePanelOpened.connect(function () {
                if (mainWindow.hubBottomBarComponent && mainWindow.hubBottomBarComponent.setWorkspaceState)
                    mainWindow.hubBottomBarComponent.setWorkspaceState(false)
            })
        }
        _makeConnectedHubsMenu()
        if (connectionManager)
            connectionManager.requestWorkspaceInformation(workspaceId)
        fullLoaded()
    }

    Component.onDestruction: {
        if (mainWindow.boardWorkspaceWindow === screen)
            mainWindow.boardWorkspaceWindow = null
    }

    ScreenFactory {
        id: factory
    }

    Item {
        id: canvasHolder
        objectName: "canvasHolder"
        anchors.fill: parent
    }

    // The active board's name and number with its menu, while a board is shown.
    HubBoardHeader {
        id: boardHeader
        objectName: "boardHeader"
        x: Units.dp(24)
        y: Units.dp(20)
        z: 10
        workspaceModel: screen.canvas ? screen.workspaceModel : null
        myHubId: screen.serviceManager ? screen.serviceManager.hubId : ""
        enabled: !screen.locked
        onRenameBoard: if (screen.canvas) screen.canvas.boardDialogs.openRename(boardModel)
        onDuplicateBoard: {
            if (screen.canvas)
                screen.canvas.boardDialogs.openAdd(screen.canvas.boardDialogs.duplicateBoardTab, boardModel.position)
        }
        onRemoveBoard: if (screen.canvas) screen.canvas.boardDialogs.openDelete(boardModel)
    }

    // The other hubs in the workspace beside the board's name: their initials and names. A tap
    // shows the connected-hubs panel under it, with the board each hub is on.
    Rectangle {
        id: connectedHubsLabel
        objectName: "connectedHubsLabel"
        x: boardHeader.x + boardHeader.width + Units.dp(Items.wsTopLeftItems.spacing)
        y: boardHeader.y + (Units.dp(76) - height) / 2
        z: 10
        visible: screen.canvas !== null && screen.otherHubs.length > 0
        enabled: !screen.locked
        opacity: enabled ? 1 : 0.4
        width: labelRow.width + Units.dp(32)
        height: Units.dp(48)
        radius: Units.dp(Items.wsTopLeftItems.radius)
        color: Qt.rgba(24 / 255, 29 / 255, 48 / 255, Items.wsTopLeftItems.opacity)

        Row {
            id: labelRow
            x: Units.dp(16)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.dp(10)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: -Units.dp(6)
                Repeater {
                    model: screen.otherHubs
                    delegate: Rectangle {
                        width: Units.dp(24)
                        height: width
                        radius: width / 2
                        color: "#0cc59b"
                        border.width: 1
                        border.color: "#181d30"
                        Text {
                            anchors.centerIn: parent
                            text: String(modelData.hubName || "").charAt(0).toUpperCase()
                            textFormat: Text.PlainText
                            color: "white"
                            font.family: "Montserrat"
                            font.bold: true
                            font.pixelSize: Units.dp(12)
                        }
                    }
                }
            }
            Text {
                objectName: "connectedHubsNames"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Units.dp(320))
                elide: Text.ElideRight
                text: screen.otherHubs.map(function (hub) { return String(hub.hubName || "") }).join(", ")
                textFormat: Text.PlainText
                color: Items.wsTopLeftItems.textColor
                font.family: "Montserrat"
                font.weight: Font.DemiBold
                font.pixelSize: Units.dp(Items.wsTopLeftItems.fontSize)
            }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: screen._toggleConnectedHubs()
        }
    }

    // While the connected-hubs panel shows, a press anywhere else takes its focus, so it goes;
    // the press is not taken and still reaches what lies there.
    MouseArea {
        objectName: "connectedHubsPressElsewhere"
        anchors.fill: parent
        z: 100000
        enabled: screen.connectedHubsMenu !== null && screen.connectedHubsMenu.visible
        visible: enabled
        onPressed: {
            mouse.accepted = false
            var menu = screen.connectedHubsMenu
            if (!menu.contains(mapToItem(menu, mouse.x, mouse.y))
                    && !connectedHubsLabel.contains(mapToItem(connectedHubsLabel, mouse.x, mouse.y)))
                menu.focus = false
        }
    }

    // A changed board's thumbnail, at most once a second, never while a picture uploads.
    MyTimer {
        id: thumbnailTimer
        interval: 1000
        repeat: true
        running: screen.canvasManager !== null && screen.canvasManager.hasChanges && !screen.canvasManager.locked
        onTriggered: {
            if (!screen.canvasManager.hasChanges || screen.canvasManager.locked || !screen.canvas || !screen.activeBoard)
                return
            screen.canvas.target.saveAsImage(Qt.size(320, 240), screen.activeBoard.uuid)
            screen.canvasManager.hasChanges = false
        }
    }

    // The load's progress over a dimming layer that keeps touches off the board.
    Rectangle {
        id: progressLayer
        objectName: "progressLayer"
        anchors.fill: parent
        z: 800
        visible: false
        color: Qt.rgba(0, 0, 0, 0.2)

        MouseArea {
            anchors.fill: parent
            onPressed: mouse.accepted = true
            onWheel: wheel.accepted = true
        }

        FileProgressBar {
            id: progressPanel
            objectName: "fileProgressBar"
            anchors.centerIn: parent
            messageText: Strings.TEXT_LOADING_ITEMS + " " + screen.numItemsLoaded + " / " + screen.numItems + " " + Strings.TEXT_ITEMS
        }
    }

    Connections {
        target: screen.canvasManager
        ignoreUnknownSignals: true
        function onWhiteboardCreated(whiteboard, navigationPanel, errorCode) {
            screen._onWhiteboardCreated(whiteboard, navigationPanel, errorCode)
        }
        function onBoardLoaded() { screen.itemsLoaded() }
        function onWhiteboardDestroyed() { screen._destroyCanvas() }
        function onCanvasClosed() {
            screen._destroyCanvas()
            screen.whiteboardClosed()
        }
        function onDestroying() { screen.destroyingCanvasManager = true }
        function onHubJoined(hubName) { screen._notice(hubName + " " + Strings.TEXT_HUB_JOINED_SESSION, false) }
        function onHubLeft(hubName) { screen._notice(hubName + " " + Strings.TEXT_HUB_LEFT_SESSION, false) }
        function onWorkspaceSaved() { screen._notice(Strings.TEXT_SESSION_SAVED_NOTICE, true) }
        function onWorkspaceDeleted() { screen._onWorkspaceDeleted() }
        function onChangesNotStored(message) { screen._showNotStored(message) }
        function onCurrentCanvasNameChanged(name) { TEST_MARKERS.mark("HubWorkspaceScreen.workspaceName", name) }
        function onProgressBarStart() {
            screen.boardLoading = true
            screen._startProgress()
        }
        function onProgressBarItems(loaded, total) {
            screen.numItems = total
            screen.numItemsLoaded = loaded
            screen.progressPanel.updateProgressBar(total > 0 ? loaded / total * 100 : 0)
        }
        function onProgressBarCanceled() { screen._hideProgress() }
        function onProgressBarFail() { screen._hideProgress() }
        function onProgressBarFinished() {
            screen._hideProgress()
            screen.boardLoading = false
            screen._reportDrawable()
        }
    }

    Connections {
        target: screen.connectionManager
        ignoreUnknownSignals: true
        function onBoardClosed() {
            screen.openedBoard = ""
            screen.closingBoard = false
            screen.requestedBoard = ""
            screen._openActiveBoard()
        }
        function onBoardOpened() {
            screen.requestedBoard = ""
            if (!screen.activeBoard)
                return
            screen.openedBoard = screen.activeBoard.uuid
            if (screen.canvasManager)
                screen.canvasManager.changeToActiveBoard(screen.workspaceModel)
        }
        // The open board deleted while its close waits for its picture: the switch goes on
        // without that close.
        function onBoardDeleted(workspaceId, boardId) {
            if (boardId !== screen.openedBoard)
                return
            screen.openedBoard = ""
            if (screen.closingBoard) {
                screen.closingBoard = false
                screen._onActiveBoardChanged()
            }
        }
        // The hub server's undo and redo state is the canvas manager's to apply (the program
        // connects it there): only that of the open workspace, and only once the board's load has
        // ended, so that a late status of another board or an older load's leaves the buttons alone.
    }

    // The board list's marker follows renames, additions, deletions and moves.
    Connections {
        target: screen.workspaceModel ? screen.workspaceModel.boards : null
        ignoreUnknownSignals: true
        function onDataChanged() { Qt.callLater(screen._reportBoardList) }
        function onRowsInserted() { Qt.callLater(screen._reportBoardList) }
        function onRowsRemoved() { Qt.callLater(screen._reportBoardList) }
        function onRowsMoved() { Qt.callLater(screen._reportBoardList) }
        function onLayoutChanged() { Qt.callLater(screen._reportBoardList) }
        function onModelReset() { Qt.callLater(screen._reportBoardList) }
    }

    Connections {
        target: screen.canvas && screen.canvas.boardPanel ? screen.canvas.boardPanel : null
        ignoreUnknownSignals: true
        function onBoardsPaginationLabelTextChanged() { Qt.callLater(screen._reportBoardList) }
    }

    // The canvas's tool and whether it holds a selection, as test markers.
    Connections {
        target: screen.canvas ? screen.canvas.target : null
        ignoreUnknownSignals: true
        function onCurrentShapeChanged() { TEST_MARKERS.mark("HubWorkspaceScreen.tool", screen.canvas.target.currentShape) }
        function onHasSelectedChanged() { TEST_MARKERS.mark("HubWorkspaceScreen.selected", screen.canvas.target.hasSelected) }
    }

    Connections {
        target: screen.serviceManager
        ignoreUnknownSignals: true
        function onHubNameChanged() {
            if (screen.canvasManager && screen.serviceManager)
                screen.canvasManager.changeHubName(screen.serviceManager.hubId, screen.serviceManager.hubName)
        }
    }

    Component {
        id: canvasFactory
        CanvasContainer {}
    }

    Component {
        id: dragFactory
        DragPinchArea {}
    }

    Timer {
        id: dragAreaTimer
        interval: 1
        repeat: true
        onTriggered: screen._makeDragAreas()
    }

    Component {
        id: textEditorFactory
        TextEditor {}
    }

    Component {
        id: messageFactory
        HubErrorMessage {}
    }

    Component {
        id: boardErrorFactory
        BoardMessageDialog {
            id: dialog
            objectName: "boardLoadErrorDialog"
            HubButton {
                objectName: "boardErrorOkButton"
                textValue: qsTr(Strings.BUTTON_OK)
                onClicked: {
                    dialog.hide()
                    dialog.destroy()
                    if (screen.canvasManager)
                        screen.canvasManager.createWhiteboard(qsTr(Strings.DEFAULT_WS_NAME))
                    // The hub server still holds the workspace whose board could not be read, and
                    // opens no other one meanwhile: it is left too, once its canvas has closed (so
                    // the board host does not take the screen's end for the end of the session).
                    if (screen.connectionManager)
                        screen.connectionManager.closeWorkspace(screen.workspaceId)
                }
            }
        }
    }

    Component {
        id: notStoredFactory
        BoardMessageDialog {
            id: notStored
            objectName: "changesNotStoredDialog"
            boxHeight: Units.dp(300)
            HubButton {
                objectName: "changesNotStoredOkButton"
                textValue: qsTr(Strings.BUTTON_OK)
                onClicked: screen._hideNotStored()
            }
        }
    }

    Timer {
        id: notStoredTimer
        interval: 6000
        onTriggered: screen._hideNotStored()
    }

    // Another hub's arrival or departure, or the saved session: slides in, stays 4 s, slides out.
    Component {
        id: noticeFactory
        Rectangle {
            id: notice
            property alias text: label.text
            property real targetY: 0
            z: 950
            y: -height
            opacity: 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: label.implicitWidth + Units.dp(48)
            height: Units.dp(48)
            radius: height / 2
            color: Qt.rgba(24 / 255, 25 / 255, 28 / 255, 0.85)

            Text {
                id: label
                anchors.centerIn: parent
                textFormat: Text.PlainText
                color: "#ffffff"
                font.family: "Montserrat"
                font.pixelSize: Units.dp(18)
            }

            SequentialAnimation {
                running: true
                ParallelAnimation {
                    NumberAnimation { target: notice; property: "y"; to: notice.targetY; duration: 1000 }
                    NumberAnimation { target: notice; property: "opacity"; to: 1; duration: 1000 }
                }
                PauseAnimation { duration: 4000 }
                ParallelAnimation {
                    NumberAnimation { target: notice; property: "y"; to: -notice.height; duration: 1000 }
                    NumberAnimation { target: notice; property: "opacity"; to: 0; duration: 1000 }
                }
                ScriptAction { script: notice.destroy() }
            }
        }
    }
}
