import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/qml-hub-recents"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/config-hub.js" as Config

// Asks another hub, by its Workspace ID, to let this hub join the workspace open there. The home
// component creates it, makes the calls and destroys it.
Item {
    id: screen

    property bool expanded: false
    property bool backButtonPressed: false
    readonly property int status: connectionManager ? connectionManager.workspaceStatus : ConnectionManager.WORKSPACE_STATUS_NONE
    readonly property bool isRequesting: status === ConnectionManager.WORKSPACE_STATUS_REQUESTING
    readonly property bool isJoining: status === ConnectionManager.WORKSPACE_STATUS_JOINING
                                      || status === ConnectionManager.WORKSPACE_STATUS_OPEN
    readonly property bool isConnecting: isRequesting || isJoining
    property var joinErrorScreen: null
    readonly property alias field: hubIdField

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var recentsControl: typeof RECENTS_LIST_CONTROL !== "undefined" ? RECENTS_LIST_CONTROL : null
    readonly property var recentsModel: typeof RECENTS_LIST_MODEL !== "undefined" ? RECENTS_LIST_MODEL : null
    readonly property var window: typeof mainWindow !== "undefined" ? mainWindow : null

    signal backButtonClicked()
    signal cancelClicked()
    signal joinButtonClicked(string hubId)
    signal hidden()
    signal callEstablished(string hubId, string hubName)
    signal loaded()

    function show() {
        fader.show()
    }

    function hide() {
        fader.hide()
    }

    function _join() {
        if (!sendButton.enabled)
            return
        var value = hubIdField.value
        if (serviceManager && value === serviceManager.hubId) {
            hubIdField.errorText = qsTr(Strings.TEXT_IT_IS_YOUR_HUB_ID)
            return
        }
        joinButtonClicked(value)
    }

    function _back() {
        backButtonPressed = true
        hide()
        backButtonClicked()
    }

    function _showError(text) {
        hide()
        if (!joinErrorScreen)
            return
        joinErrorScreen.textValue = text
        joinErrorScreen.show()
    }

    function _refusalText(hubName, code) {
        if (code === 0)
            return qsTr(Strings.TEXT_HUB_HAS_REJECTED).arg(hubName)
        if (code === 1)
            return qsTr(Strings.TEXT_NOT_WS_AVAILABLE)
        return qsTr(Strings.TEXT_HUB_IS_BUSY).arg(hubName)
    }

    anchors.fill: parent
    visible: false
    opacity: 0

    Component.onCompleted: {
        if (connectionManager && connectionManager.callStatus === ConnectionManager.CALL_STATUS_CONNECTED)
            hubIdField.value = connectionManager.callhubidOtherpeer
        var host = window && window.contentItem ? window.contentItem : parent
        joinErrorScreen = errorFactory.createObject(host, { z: 1000 })
        loaded()
        show()
        TEST_MARKERS.mark("HubJoinWorkspace.shown")
    }
    Component.onDestruction: {
        if (joinErrorScreen)
            joinErrorScreen.destroy()
    }

    Rectangle {
        anchors.fill: parent
        color: screen.isJoining ? Colors.textPrimaryColor : Colors.viewBackgroundPrimaryColor
        opacity: screen.isJoining ? 1 : 0.6
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    }

    Item {
        id: entry
        anchors.fill: parent
        visible: !screen.isJoining

        Item {
            id: slider
            anchors.fill: parent
            property real shift: screen.expanded ? Units.dp(Config.joinWorkspace.expandedLeftMargin - Config.joinWorkspace.titleLeftMargin) : 0
            Behavior on shift {
                NumberAnimation {
                    id: slideAnimation
                    duration: Config.joinWorkspace.expandDuration
                    easing.type: screen.expanded ? Easing.OutQuad : Easing.Linear
                }
            }

            Text {
                objectName: "title"
                x: Units.dp(Config.joinWorkspace.titleLeftMargin) + slider.shift
                y: Units.dp(Config.joinWorkspace.titleTopMargin)
                text: qsTr(Strings.LABEL_JOIN_A_WS)
                textFormat: Text.PlainText
                color: Colors.textPrimaryColor
                font.family: "Montserrat"
                font.weight: Font.Light
                font.pixelSize: Units.dp(Config.joinWorkspace.titleFontSize)
            }

            Text {
                objectName: "subtitle"
                x: Units.dp(Config.joinWorkspace.titleLeftMargin) + slider.shift
                y: Units.dp(Config.joinWorkspace.subtitleTopMargin)
                text: qsTr(Strings.LABEL_JOIN_DESCRIPTION)
                textFormat: Text.PlainText
                color: Colors.textPrimaryColor
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.joinWorkspace.subtitleFontSize)
            }

            HubButton {
                objectName: "backButton"
                x: Units.dp(108) + slider.shift
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Units.dp(108)
                width: Units.dp(120)
                height: Units.dp(48)
                visible: !screen.isConnecting
                textValue: "< " + qsTr(Strings.BUTTON_BACK)
                backgroundColor: "transparent"
                borderColor: Colors.textPrimaryColor
                textColor: Colors.textPrimaryColor
                onClicked: screen._back()
            }
        }

        Image {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: Units.dp(108)
            anchors.rightMargin: Units.dp(108)
            width: Units.dp(Assets.ICON.width)
            height: Units.dp(Assets.ICON.height)
            source: Assets.ICON.asset
            sourceSize: Qt.size(width, height)
        }

        HubRecentsView {
            id: recents
            objectName: "recents"
            visible: !screen.isConnecting && listView.count > 0
            modelDescriptor: screen.recentsModel
            isExpanded: screen.expanded
            onHubIdSelected: hubIdField.value = hubId
            onHubIdUnselected: {
                if (!slideAnimation.running)
                    hubIdField.value = ""
            }
            onHubIdEditing: hubIdField.value = ""
            onDeleteHubIdClicked: {
                if (screen.recentsControl)
                    screen.recentsControl.deleteEntry(index)
            }
            onExpandListClicked: screen.expanded = !screen.expanded
            onListCountChanged: {
                if (count <= 3)
                    screen.expanded = false
            }
        }

        HubTextfield {
            id: hubIdField
            objectName: "hubIdField"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Units.dp(Config.joinWorkspace.fieldTopMargin)
            width: Units.dp(Config.joinWorkspace.fieldWidth)
            visible: !screen.isRequesting
            boldLabel: true
            labelText: qsTr(Strings.TEXTFIELD_HUB_ID)
            placeholderText: qsTr(Strings.PLACEHOLDER_ENTER_HUB_ID_CONNECT)
            errorTextAlignment: Text.AlignLeft
            validator: RegExpValidator { regExp: /[0-9]*/ }
        }

        // Return and Enter press the send button when it is enabled.
        Connections {
            target: hubIdField.input
            function onAccepted() { screen._join() }
        }

        HubButton {
            id: sendButton
            objectName: "joinButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Units.dp(Config.joinWorkspace.buttonTopMargin)
            width: Units.dp(Config.joinWorkspace.buttonWidth)
            height: Units.dp(Config.joinWorkspace.buttonHeight)
            visible: !screen.isRequesting
            enabled: hubIdField.length >= 6 && screen.status === ConnectionManager.WORKSPACE_STATUS_NONE
            spinning: screen.status === ConnectionManager.WORKSPACE_STATUS_SEARCHING
            textValue: qsTr(Strings.BUTTON_CONNECT_HUB)
            onClicked: screen._join()
        }

        Text {
            id: waitingLabel
            objectName: "waitingText"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Units.dp(Config.joiningWorkspace.textTopMargin)
            visible: screen.isRequesting
            text: qsTr(Strings.LABEL_WAITING_APPROVAL)
            textFormat: Text.PlainText
            color: Colors.textPrimaryColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.joiningWorkspace.fontSize)
        }

        HubButton {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: waitingLabel.bottom
            anchors.topMargin: Units.dp(Config.joiningWorkspace.cancelTopMargin)
            width: Units.dp(Config.joiningWorkspace.cancelWidth)
            height: Units.dp(Config.joiningWorkspace.cancelHeight)
            visible: screen.isRequesting
            textValue: qsTr(Strings.BUTTON_CANCEL)
            onClicked: screen.cancelClicked()
        }
    }

    // Joining: the whole screen in the text colour, a spinner over the waiting text.
    Column {
        objectName: "joiningView"
        anchors.centerIn: parent
        spacing: Units.dp(24)
        visible: screen.isJoining
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(Config.joiningWorkspace.spinnerSize)
            height: width
            source: Assets.ICON_SPINNER_BLUE.asset
            sourceSize: Qt.size(width, height)
            RotationAnimator on rotation {
                running: screen.isJoining && screen.visible
                from: 0; to: 360; duration: 1000; loops: Animation.Infinite
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr(Strings.LABEL_JOINING_WS)
            textFormat: Text.PlainText
            color: Colors.textSecondaryColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.joiningWorkspace.fontSize)
        }
    }

    HubFaderAnimator {
        id: fader
        targetItem: screen
        onHidden: {
            if (screen.backButtonPressed)
                screen.hidden()
        }
    }

    Component {
        id: errorFactory
        HubErrorMessage {
            id: message
            buttonTextValue: qsTr(Strings.BUTTON_OK)
            overlayColor: Colors.viewBackgroundPrimaryColor
            overlayOpacity: 0.85
            onButtonClicked: {
                screen.show()
                screen.cancelClicked()
            }
        }
    }

    Connections {
        target: screen.connectionManager
        ignoreUnknownSignals: true
        function onJoinHubIdSameAsUser() { screen._showError(qsTr(Strings.TEXT_JOIN_SAME_USER)) }
        function onJoinHubIdNotExist() { screen._showError(qsTr(Strings.TEXT_HUB_NOT_EXIST)) }
        function onJoinHubIdDisconnected() { screen._showError(qsTr(Strings.TEXT_HUB_DISCONNECTED)) }
        function onJoinRefused(hubName, code) { screen._showError(screen._refusalText(hubName, code)) }
        function onWorkspaceJoined() { recents.unselectCurrent() }
        function onCallConnected(hubId) {
            screen.backButtonPressed = false
            fader.hidden.connect(function () {
                screen.callEstablished(hubId, screen.connectionManager ? screen.connectionManager.callhubnameOtherpeer : "")
            })
            screen.hide()
        }
        function onServicesConnectionError() {
            if (screen.connectionManager)
                screen.connectionManager.cancelJoin()
            screen.backButtonPressed = true
            hubIdField.errorText = ""
            screen.hide()
        }
    }
}
