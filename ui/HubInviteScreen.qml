import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/qml-hub-recents"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/config-hub.js" as Config

// Invites another hub, by its Workspace ID, into the workspace open here. Between the hub being
// found and its answer the screen stays alive but faded out; the main window destroys it.
Item {
    id: screen
    objectName: "hubInviteScreen"

    property bool expanded: false
    property bool backButtonPressed: false
    readonly property bool isInviting: connectionManager !== null
                                       && connectionManager.workspaceInviteStatus === ConnectionManager.WORKSPACE_STATUS_INVITE_REQUESTING
    readonly property bool isSearching: connectionManager !== null
                                        && connectionManager.workspaceInviteStatus === ConnectionManager.WORKSPACE_STATUS_INVITE_SEARCHING
    property var inviteErrorScreen: null
    property string waitingText: qsTr(Strings.LABEL_INVITING_ROOM)
    readonly property alias field: hubIdField

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var recentsControl: typeof RECENTS_LIST_CONTROL !== "undefined" ? RECENTS_LIST_CONTROL : null
    readonly property var recentsModel: typeof RECENTS_LIST_MODEL !== "undefined" ? RECENTS_LIST_MODEL : null
    readonly property var window: typeof mainWindow !== "undefined" ? mainWindow : null

    signal backButtonClicked()
    signal cancelClicked()
    signal inviteButtonClicked(string hubId)
    signal hidden()
    signal whiteboardClosed()
    signal loaded()

    function show() {
        backButtonPressed = false
        fader.show()
    }

    function hide() {
        fader.hide()
    }

    function _setBoardInitial() {
        if (window && window.hubBoardComponent)
            window.hubBoardComponent.boardScreenState = Config.boardScreenStates.initial
    }

    function _clearField() {
        hubIdField.value = ""
        hubIdField.errorText = ""
    }

    function _invite() {
        if (!sendButton.enabled)
            return
        var value = hubIdField.value
        if (serviceManager && value === serviceManager.hubId) {
            hubIdField.errorText = qsTr(Strings.TEXT_INVITE_OWN_HUB_ID)
            return
        }
        inviteButtonClicked(value)
        _setBoardInitial()
    }

    function _back() {
        backButtonPressed = true
        hide()
        _clearField()
        _setBoardInitial()
        backButtonClicked()
    }

    function _cancel() {
        cancelClicked()
        _clearField()
        _setBoardInitial()
    }

    function _showError(text) {
        hide()
        if (!inviteErrorScreen)
            return
        inviteErrorScreen.textValue = text
        inviteErrorScreen.show()
    }

    function _startingHubId() {
        return connectionManager && connectionManager.callStatus === ConnectionManager.CALL_STATUS_CONNECTED
               ? connectionManager.callhubidOtherpeer : ""
    }

    anchors.fill: parent
    visible: false
    opacity: 0

    Component.onCompleted: {
        hubIdField.value = _startingHubId()
        var host = window && window.contentItem ? window.contentItem : parent
        inviteErrorScreen = errorFactory.createObject(host, { z: 1000 })
        loaded()
        TEST_MARKERS.mark("HubInviteScreen.shown")
        show()
    }
    Component.onDestruction: {
        if (inviteErrorScreen)
            inviteErrorScreen.destroy()
    }

    Rectangle {
        anchors.fill: parent
        color: Colors.viewBackgroundPrimaryColor
        opacity: 0.95
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    }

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
            text: qsTr(Strings.LABEL_INVITE_WS)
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
            text: qsTr(Strings.LABEL_INVITE_ANOTHER_HUB)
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
            visible: !screen.isInviting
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
        visible: !screen.isInviting && listView.count > 0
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
        visible: !screen.isInviting
        boldLabel: true
        labelText: qsTr(Strings.TEXTFIELD_HUB_ID)
        placeholderText: qsTr(Strings.PLACEHOLDER_ENTER_HUB_ID_CALL)
        errorTextAlignment: Text.AlignLeft
        validator: RegExpValidator { regExp: /[0-9]*/ }
    }

    // Return and Enter press the send button when it is enabled.
    Connections {
        target: hubIdField.input
        function onAccepted() { screen._invite() }
    }

    HubButton {
        id: sendButton
        objectName: "inviteButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Units.dp(Config.joinWorkspace.buttonTopMargin)
        width: Units.dp(Config.joinWorkspace.buttonWidth)
        height: Units.dp(Config.joinWorkspace.buttonHeight)
        visible: !screen.isInviting
        enabled: hubIdField.length >= 6
        spinning: screen.isSearching
        textValue: qsTr(Strings.BUTTON_INVITE_HUB)
        onClicked: screen._invite()
    }

    Text {
        id: waitingLabel
        objectName: "waitingText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Units.dp(Config.joiningWorkspace.textTopMargin)
        visible: screen.isInviting
        text: screen.waitingText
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
        visible: screen.isInviting
        textValue: qsTr(Strings.BUTTON_CANCEL)
        onClicked: screen._cancel()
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
            buttonTextValue: qsTr(Strings.BUTTON_OK)
            overlayColor: Colors.viewBackgroundPrimaryColor
            overlayOpacity: 0.95
            onButtonClicked: {
                screen._back()
                screen.inviteErrorScreen = null
                destroy()
            }
        }
    }

    Connections {
        target: screen.connectionManager
        ignoreUnknownSignals: true
        function onInviteHubIdSameAsUser() { screen._showError(qsTr(Strings.TEXT_INVITE_SAME_USER)) }
        function onInviteHubIdNotExist() { screen._showError(qsTr(Strings.TEXT_HUB_NOT_EXIST)) }
        function onInviteHubIdDisconnected() { screen._showError(qsTr(Strings.TEXT_HUB_DISCONNECTED)) }
        function onInviteHubIdConnected(hubId, hubName) {
            TEST_MARKERS.mark("HubInviteScreen.inviting", hubId)
            screen.waitingText = qsTr(Strings.TEXT_INVITING).arg(hubName)
            screen.hide()
            if (screen.window && screen.window.inviteTimer)
                screen.window.inviteTimer.restart()
            screen._setBoardInitial()
        }
        function onInviteAccepted(hubName) {
            TEST_MARKERS.mark("HubInviteScreen.answered accepted", hubName)
            screen._setBoardInitial()
            screen.destroy()
        }
        function onInviteRefused(hubName, code) {
            TEST_MARKERS.mark("HubInviteScreen.answered refused", hubName, code)
            screen._setBoardInitial()
            screen.destroy()
        }
        function onServicesConnectionError() {
            screen.cancelClicked()
            if (screen.window && screen.window.inviteTimer)
                screen.window.inviteTimer.stop()
            screen._clearField()
            screen._setBoardInitial()
        }
    }

    Connections {
        target: screen.canvasManager
        ignoreUnknownSignals: true
        function onCanvasClosed() { screen.whiteboardClosed() }
    }
}
