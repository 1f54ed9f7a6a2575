import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/"
import "qrc:/strings.js" as Strings
import "qrc:/config-hub.js" as ConfigHub
import "qrc:/qml-hub-workspaces/config-hub-workspaces-screen.js" as Config

// The saved sessions: search, sort orders, one card per session with its context menu and
// dialogs. The list, its filter and its orders belong to the workspace list control.
Item {
    id: screen

    property string leavingWorkspaceId: ""
    property bool isEmpty: false
    property var contextMenu: null
    property var dialog: null
    property bool creating: false
    readonly property alias grid: grid
    readonly property alias search: searchBar

    readonly property var listControl: typeof WORKSPACES_LIST_CONTROL !== "undefined" ? WORKSPACES_LIST_CONTROL : null
    readonly property var listModel: typeof WORKSPACES_LIST_MODEL !== "undefined" ? WORKSPACES_LIST_MODEL : null
    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var window: typeof mainWindow !== "undefined" ? mainWindow : null
    readonly property string ownHubId: serviceManager ? serviceManager.hubId : ""
    readonly property string ownUserId: serviceManager && serviceManager.userId !== undefined ? String(serviceManager.userId) : ""
    readonly property int workspaceStatus: connectionManager ? connectionManager.workspaceStatus : ConnectionManager.WORKSPACE_STATUS_NONE

    signal backButtonClicked()
    signal openWorkspace(string uuid)

    function checkEmpty() {
        isEmpty = !listModel || listModel.rowCount() === 0
    }

    function closeContextMenu() {
        if (contextMenu) {
            contextMenu.destroy()
            contextMenu = null
        }
    }

    function back() {
        closeContextMenu()
        searchBar.contentText = ""
        var board = window ? window.hubBoardComponent : null
        if (board && board.boardScreenState !== ConfigHub.boardScreenStates.error)
            board.boardScreenState = ConfigHub.boardScreenStates.initial
        backButtonClicked()
    }

    function sortBy(state) {
        closeContextMenu()
        screen.state = state
        if (!listControl)
            return
        if (state === "creationTs")
            listControl.sortByCreatedTs()
        else if (state === "title")
            listControl.sortByWorkspaceName()
        else
            listControl.sortByLastModifiedTs()
    }

    function canDelete(card) {
        return card.ownerId === ownHubId && (card.ownerUserId === "" || card.ownerUserId === ownUserId)
    }

    function toggleMenu(card) {
        var opener = contextMenu ? contextMenu.card : null
        closeContextMenu()
        if (opener === card)
            return
        var button = card.menuButton
        var below = button.mapToItem(grid, button.width / 2, button.height + Units.dp(Config.menu.gap))
        var menuHeight = Units.dp(Config.menu.height)
        var y = below.y
        if (y + menuHeight > grid.height)
            y = button.mapToItem(grid, 0, 0).y - Units.dp(Config.menu.gap) - menuHeight
        contextMenu = menuFactory.createObject(grid, { x: below.x - Units.dp(Config.menu.width) / 2, y: y,
                                                       card: card, canDelete: canDelete(card) })
    }

    function _openDialog(factory, properties) {
        closeContextMenu()
        if (dialog)
            dialog.destroy()
        dialog = factory.createObject(screen, properties)
        dialog.hidden.connect(function () {
            var closing = dialog
            dialog = null
            closing.destroy()
        })
        dialog.show()
        return dialog
    }

    function _leave(uuid) {
        var open = canvasManager ? canvasManager.currentCanvasId : ""
        if (uuid !== open) {
            if (listControl)
                listControl.leaveWorkspace(uuid)
            return
        }
        leavingWorkspaceId = uuid
        if (connectionManager)
            connectionManager.closeWorkspace(uuid)
    }

    anchors.fill: parent
    state: "lastTs"
    states: [ State { name: "lastTs" }, State { name: "creationTs" }, State { name: "title" } ]

    // The list shows the order its selector shows, whatever order the control kept from before.
    Component.onCompleted: {
        sortBy(state)
        checkEmpty()
    }

    Rectangle {
        anchors.fill: parent
        color: Config.screen.backgroundColor
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true; onPressed: screen.closeContextMenu() }
    }

    Text {
        id: title
        objectName: "title"
        x: Units.dp(Config.screen.titleLeft)
        y: Units.dp(Config.screen.titleTop)
        text: qsTr(Strings.LABEL_WSS)
        textFormat: Text.PlainText
        color: Config.screen.textColor
        font.family: "Montserrat"
        font.weight: Font.Light
        font.pixelSize: Units.dp(Config.screen.titleFontSize)
    }
    Text {
        anchors.top: title.bottom
        anchors.topMargin: Units.dp(Config.screen.infoTopMargin)
        x: title.x
        text: qsTr(Strings.LABEL_SOME_INFO_WS)
        textFormat: Text.PlainText
        color: Config.screen.textColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.screen.infoFontSize)
    }

    SearchBar {
        id: searchBar
        objectName: "searchBar"
        visible: !screen.isEmpty
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(Config.search.right)
        y: Units.dp(Config.search.top)
        width: Units.dp(Config.search.width)
        height: Units.dp(Config.search.height)
        placeholderText: qsTr(Strings.PLACEHOLDER_SEARCH_WSS)
        onTextChanged: {
            screen.closeContextMenu()
            if (screen.listControl)
                screen.listControl.setFilterString(contentText.trim())
        }
        onFocusStart: screen.closeContextMenu()
    }

    Item {
        id: sortColumn
        objectName: "sortColumn"
        visible: !screen.isEmpty
        x: Units.dp(Config.sort.left)
        y: Units.dp(Config.sort.top)
        width: Units.dp(Config.grid.separatorX - Config.sort.left)
        height: sortButtons.y + sortButtons.height

        Text {
            id: sortLabel
            text: qsTr(Strings.LABEL_SORT_WS) + ":"
            textFormat: Text.PlainText
            color: Config.screen.textColor
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(Config.sort.fontSize)
        }
        Column {
            id: sortButtons
            anchors.top: sortLabel.bottom
            anchors.topMargin: Units.dp(Config.sort.spacing)
            Repeater {
                model: [ { state: "lastTs", text: qsTr(Strings.BUTTON_LAST_MODIFIED), name: "sortLastModified" },
                         { state: "creationTs", text: qsTr(Strings.BUTTON_DATE_CREATED), name: "sortDateCreated" },
                         { state: "title", text: qsTr(Strings.BUTTON_WS_NAME), name: "sortName" } ]
                delegate: Item {
                    objectName: modelData.name
                    width: sortColumn.width
                    height: Units.dp(Config.sort.buttonHeight)
                    Text {
                        x: Units.dp(16)
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: Config.screen.textColor
                        font.family: "Montserrat"
                        font.bold: screen.state === modelData.state
                        font.pixelSize: Units.dp(Config.sort.fontSize)
                    }
                    MouseArea { anchors.fill: parent; onClicked: screen.sortBy(modelData.state) }
                }
            }
        }
        Rectangle {
            objectName: "sortSelector"
            width: Units.dp(Config.sort.selectorWidth)
            height: Units.dp(Config.sort.buttonHeight)
            color: Config.sort.selectedColor
            y: sortButtons.y + Units.dp(Config.sort.buttonHeight)
               * (screen.state === "creationTs" ? 1 : screen.state === "title" ? 2 : 0)
            Behavior on y { NumberAnimation { duration: Config.sort.selectorDuration; easing.type: Easing.OutExpo } }
        }
    }

    Rectangle {
        visible: !screen.isEmpty
        x: Units.dp(Config.grid.separatorX)
        y: Units.dp(Config.grid.top)
        width: 1
        height: parent.height - y - Units.dp(Config.back.bottom)
        color: "#e6e6e6"
    }

    GridView {
        id: grid
        objectName: "workspacesGrid"
        visible: !screen.isEmpty
        x: Units.dp(Config.grid.left)
        y: Units.dp(Config.grid.top)
        width: parent.width - x - Units.dp(Config.search.right)
        height: parent.height - y
        clip: true
        cellWidth: Units.dp(Config.grid.cellWidth)
        cellHeight: Units.dp(Config.grid.cellHeight)
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: cellHeight * 2
        // Cards leaving the view are reused for those coming in: a scroll creates none.
        reuseItems: true
        model: screen.listModel
        footer: Item { width: grid.width; height: Units.dp(Config.grid.footerHeight) }
        onMovementStarted: screen.closeContextMenu()
        onContentYChanged: {
            if (moving)
                screen.closeContextMenu()
        }

        delegate: HubWorkspacesDelegate {
            id: card
            objectName: "card_" + model.uuid
            property string ownerUserId: model.ownerUserId || ""
            uuid: model.uuid
            title: model.title || ""
            description: model.description || ""
            draft: !!model.draft
            isOpen: !!model.isOpen
            ownerId: model.ownerId || ""
            connectedHubs: model.connectedHubs || []
            creationTs: model.creationTs || 0
            lastModificationTs: model.lastModificationTs || 0
            sortState: screen.state
            ownHubId: screen.ownHubId
            onOpenClicked: {
                screen.closeContextMenu()
                grid.currentIndex = index
                screen.openWorkspace(uuid)
            }
            onMenuClicked: screen.toggleMenu(card)
        }
    }

    // A press anywhere on the grid but on the menu or its button closes the open menu; the press
    // goes on to the cards beneath.
    MouseArea {
        anchors.fill: grid
        visible: grid.visible
        enabled: screen.contextMenu !== null
        onPressed: {
            var menu = screen.contextMenu
            var button = menu.card ? menu.card.menuButton : null
            var onMenu = menu.contains(menu.mapFromItem(this, mouse.x, mouse.y))
            var onButton = button !== null && button.contains(button.mapFromItem(this, mouse.x, mouse.y))
            // Its own button closes it on the click.
            if (!onMenu && !onButton)
                screen.closeContextMenu()
            mouse.accepted = false
        }
    }

    Column {
        id: emptyBox
        objectName: "emptyBox"
        visible: screen.isEmpty
        x: Units.dp(Config.empty.x)
        y: Units.dp(Config.empty.y)
        width: Units.dp(Config.empty.width)
        spacing: Units.dp(24)
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr(Strings.LABEL_NO_WS)
            textFormat: Text.PlainText
            color: Config.screen.textColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.empty.titleFontSize)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr(Strings.LABEL_NO_WS_DETAIL)
            textFormat: Text.PlainText
            color: Config.screen.textColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.empty.textFontSize)
        }
        HubButton {
            objectName: "createButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(Config.empty.buttonWidth)
            height: Units.dp(Config.empty.buttonHeight)
            enabled: screen.workspaceStatus === ConnectionManager.WORKSPACE_STATUS_OPEN
                     || screen.workspaceStatus === ConnectionManager.WORKSPACE_STATUS_NONE
            spinning: screen.creating
            textValue: qsTr(Strings.BUTTON_CREATE_WS)
            onClicked: {
                screen.creating = true
                screen.enabled = false
                if (screen.window && screen.window.hubBoardComponent)
                    screen.window.hubBoardComponent.createWorkspace()
            }
        }
    }

    HubButton {
        objectName: "backButton"
        x: Units.dp(Config.back.left)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(Config.back.bottom)
        width: Units.dp(Config.back.width)
        height: Units.dp(Config.back.height)
        textValue: "< " + qsTr(Strings.BUTTON_BACK)
        backgroundColor: "white"
        borderColor: Config.screen.greyColor
        textColor: Config.screen.textColor
        onClicked: screen.back()
    }

    Component {
        id: menuFactory
        HubWorkspacesDelegateMenu {
            id: menu
            property var card: null
            onRenameClicked: screen._openDialog(renameFactory, { uuid: card.uuid, title: card.title, description: card.description })
            onDuplicateClicked: screen._openDialog(duplicateFactory, { uuid: card.uuid, title: card.title, description: card.description })
            onDeleteClicked: screen._openDialog(removeFactory, { uuid: card.uuid, hubName: card.title })
            onLeaveClicked: screen._openDialog(leaveFactory, { uuid: card.uuid, hubName: card.title })
        }
    }

    Component {
        id: renameFactory
        HubWorkspaceDelegateRename {
            onRenameButtonClicked: {
                if (screen.listControl)
                    screen.listControl.updateWorkspace(uuid, newTitle, description)
            }
        }
    }
    Component {
        id: duplicateFactory
        HubWorkspaceDelegateDuplicate {
            onDuplicateButtonClicked: {
                if (screen.listControl)
                    screen.listControl.duplicateWorkspace(uuid, newName, description)
            }
        }
    }
    Component {
        id: removeFactory
        HubWorkspaceDelegateRemove {
            onDeleteButtonClicked: {
                if (screen.listControl)
                    screen.listControl.removeWorkspace(uuid)
            }
        }
    }
    Component {
        id: leaveFactory
        HubWorkspaceDelegateLeave {
            onLeaveButtonClicked: screen._leave(uuid)
        }
    }

    Connections {
        target: screen.listControl
        ignoreUnknownSignals: true
        function onWorkspaceDeleted() { screen.checkEmpty() }
        function onWorkspaceLeft() { screen.checkEmpty() }
    }

    Connections {
        target: screen.connectionManager
        ignoreUnknownSignals: true
        function onWorkspaceClosed(workspaceId) {
            if (screen.leavingWorkspaceId === "" || workspaceId !== screen.leavingWorkspaceId)
                return
            if (screen.listControl)
                screen.listControl.leaveWorkspace(workspaceId)
            screen.leavingWorkspaceId = ""
            if (screen.canvasManager)
                screen.canvasManager.closeCanvas(screen.canvasManager.currentCanvasId)
            if (screen.window) {
                screen.window.uiScreen = ConfigHub.UIScreen.HomeScreen
                if (screen.window.hubHomeScreenComponent)
                    screen.window.hubHomeScreenComponent.screenState = ConfigHub.screenStates.initial
            }
        }
        function onCallConnected() { screen.back() }
        function onServicesConnectionError() { screen.back() }
    }

    Connections {
        target: screen.canvasManager
        ignoreUnknownSignals: true
        function onWhiteboardCreated() {
            if (!screen.creating)
                return
            screen.creating = false
            screen.enabled = true
            searchBar.contentText = ""
            screen.back()
        }
        function onWhiteboardCreateError() {
            screen.creating = false
            screen.enabled = true
        }
    }
}
