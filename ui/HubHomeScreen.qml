import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/config-hub.js" as Config

// The home screen: the hub's name and Workspace ID, a clock, the three launch buttons, the option
// buttons and the notice of a newer version. Shown only with HOME_SCREEN on; usable only while
// the home component's state is "initial".
Item {
    id: home

    property string screenState: Config.screenStates.unused
    property string roomName: serviceManager ? serviceManager.hubName : ""
    property string roomId: ""
    property string dateString: ""
    property string timeString: ""
    property var exitAlert: null

    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property bool homeScreenEnabled: typeof HOME_SCREEN !== "undefined" && !!HOME_SCREEN
    readonly property bool voipSupport: typeof VoIP_SUPPORT !== "undefined" && !!VoIP_SUPPORT
    readonly property bool exitButton: typeof EXIT_BUTTON !== "undefined" && !!EXIT_BUTTON
    readonly property alias createButton: createButton

    signal startCallClicked()
    signal createWorkspaceClicked()
    signal joinWorkspaceClicked()
    signal manageHubClicked()
    signal workspacesClicked()
    signal updateHubClicked()
    signal helpClicked()
    signal exitAppClicked()

    function _tick() {
        var now = new Date()
        var locale = Qt.locale("en_GB")
        dateString = now.toLocaleString(locale, "dd/MM/yyyy")
        timeString = now.toLocaleString(locale, "h:mm AP")
    }

    anchors.fill: parent
    visible: homeScreenEnabled
    enabled: screenState === Config.screenStates.initial
    opacity: 0
    state: screenState === Config.screenStates.initial ? "shown" : ""

    states: State {
        name: "shown"
        PropertyChanges { target: home; opacity: 1 }
    }
    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: 100; easing.type: Easing.InOutQuad }
    }

    Component.onCompleted: {
        roomId = serviceManager ? serviceManager.hubId : ""
        _tick()
    }

    Timer {
        interval: 1000
        repeat: true
        running: home.visible
        onTriggered: home._tick()
    }

    // Touches on the home screen stay with it.
    MouseArea {
        anchors.fill: parent
    }

    Text {
        id: hubNameLabel
        objectName: "roomName"
        x: Units.dp(108)
        y: Units.dp(108)
        text: home.roomName
        textFormat: Text.PlainText
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(72)
        font.weight: Font.Light
    }

    Text {
        objectName: "roomId"
        anchors.left: hubNameLabel.left
        anchors.top: hubNameLabel.bottom
        anchors.topMargin: Units.dp(20)
        text: qsTr(Strings.LABEL_HUB_ID) + ": " + home.roomId
        textFormat: Text.PlainText
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(24)
        font.weight: Font.Light
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: Units.dp(108)
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(108)
        Text {
            objectName: "time"
            anchors.right: parent.right
            text: home.timeString
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(36)
        }
        Text {
            objectName: "date"
            anchors.right: parent.right
            text: home.dateString
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(18)
            font.weight: Font.Light
        }
    }

    HubHomeMainButtons {
        x: Units.dp(108)
        y: Units.dp(373)
        spacing: Units.dp(100)

        HubHomeButton {
            id: createButton
            objectName: "createWorkspaceButton"
            normalSource: Assets.BUTTON_MAIN_CREATE_WS.asset
            pressedSource: Assets.BUTTON_MAIN_CREATE_WS_PRESSED.asset
            label: qsTr(Strings.BUTTON_CREATE_WS)
            onClicked: {
                // Once, until the whiteboard is made or its creation fails.
                createButton.enabled = false
                home.createWorkspaceClicked()
                if (home.canvasManager)
                    home.canvasManager.createWhiteboard(qsTr(Strings.DEFAULT_WS_NAME))
            }
        }
        HubHomeButton {
            objectName: "startCallButton"
            visible: home.voipSupport
            normalSource: Assets.BUTTON_MAIN_CALL.asset
            pressedSource: Assets.BUTTON_MAIN_CALL_PRESSED.asset
            label: qsTr(Strings.BUTTON_START_VIDEO_CALL)
            onClicked: home.startCallClicked()
        }
        HubHomeButton {
            objectName: "joinWorkspaceButton"
            normalSource: Assets.BUTTON_MAIN_JOIN.asset
            pressedSource: Assets.BUTTON_MAIN_JOIN_PRESSED.asset
            label: qsTr(Strings.BUTTON_JOIN_WS)
            onClicked: home.joinWorkspaceClicked()
        }
    }

    Column {
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(108)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(108)
        spacing: Units.dp(24)

        HubHomeScreenOptionButton {
            objectName: "manageHubOption"
            textLabel: qsTr(Strings.BUTTON_MANAGE_HUB)
            sourceFile: Assets.ICON_TOOLBAR_SETTINGS.asset
            onClicked: home.manageHubClicked()
        }
        HubHomeScreenOptionButton {
            objectName: "workspacesOption"
            textLabel: qsTr(Strings.BUTTON_WSS)
            sourceFile: Assets.BUTTON_ACTION_MENU_WORKSPACES.asset
            onClicked: home.workspacesClicked()
        }
        HubHomeScreenOptionButton {
            objectName: "helpOption"
            textLabel: qsTr(Strings.BUTTON_HELP)
            sourceFile: Assets.BUTTON_MAIN_HELP.asset
            onClicked: home.helpClicked()
        }
        HubHomeScreenOptionButton {
            objectName: "exitOption"
            visible: home.exitButton
            textLabel: qsTr(Strings.BUTTON_EXIT_APP)
            sourceFile: Assets.BUTTON_MAIN_EXIT.asset
            onClicked: {
                if (!home.exitAlert)
                    home.exitAlert = exitAlertFactory.createObject(mainWindow.contentItem, { z: 1000 })
            }
        }
    }

    HubHomeScreenVersionAvailable {
        objectName: "versionNotice"
        version: mainWindow.updateVersionAvailable
        onUpdateButtonClicked: home.updateHubClicked()
    }

    Connections {
        target: home.canvasManager
        ignoreUnknownSignals: true
        function onWhiteboardCreated() { createButton.enabled = true }
        function onWhiteboardCreateError() { createButton.enabled = true }
    }

    Connections {
        target: home.connectionManager
        ignoreUnknownSignals: true
        function onServicesConnectionError() { createButton.enabled = true }
    }

    Connections {
        target: home.serviceManager
        ignoreUnknownSignals: true
        function onHubNameChanged() { home.roomName = home.serviceManager.hubName }
    }

    Component {
        id: exitAlertFactory
        HubExitAlert {
            onAccepted: {
                home.exitAlert = null
                destroy()
                home.exitAppClicked()
            }
            onRejected: {
                home.exitAlert = null
                destroy()
            }
        }
    }
}
