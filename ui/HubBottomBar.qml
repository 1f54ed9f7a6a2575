import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/config-hub.js" as Config
import "qrc:/config-hub-bottombar.js" as BarConfig

// The bar along the bottom of the window: the action menu with the hub's name and ID at the left;
// the on-screen keyboard, help, settings and volume buttons and a clock at the right. While the
// board is locked, help, settings and the menu's navigation entries do nothing.
Item {
    id: bottomBar

    property string dateString: ""
    property string timeString: ""
    property bool settingsMenuEnabled: false
    property bool helpMenuEnabled: false

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var volumeControl: typeof VOLUME_CONTROL !== "undefined" ? VOLUME_CONTROL : null
    readonly property bool voipSupport: typeof VoIP_SUPPORT !== "undefined" && !!VoIP_SUPPORT
    readonly property bool inCall: connectionManager !== null
                                   && connectionManager.callStatus === mainWindow.statusValues.CALL_STATUS_CONNECTED
    readonly property bool inWorkspace: connectionManager !== null
                                        && connectionManager.workspaceStatus === mainWindow.statusValues.WORKSPACE_STATUS_OPEN
    readonly property bool locked: canvasManager !== null && canvasManager.locked
    readonly property var boardHost: mainWindow.hubBoardComponent
    readonly property bool boardInitial: boardHost !== null && boardHost.boardScreenState === Config.boardScreenStates.initial

    // The volume's icons: the bar's, the bar's while its menu is open, and the menu's.
    readonly property var volumeIcons: {
        if (!volumeControl)
            return [Assets.ICON_SOUND_UP_FILE, Assets.ICON_SOUND_UP_SELECTED_FILE, Assets.ICON_SOUND_UP]
        if (volumeControl.mute)
            return [Assets.ICON_SOUND_MUTE_FILE, Assets.ICON_SOUND_MUTE_SELECTED_FILE, Assets.ICON_SOUND_MUTE]
        if (volumeControl.volume <= volumeControl.minVolume)
            return [Assets.ICON_SOUND_OFF_FILE, Assets.ICON_SOUND_OFF_SELECTED_FILE, Assets.ICON_SOUND_OFF]
        if (volumeControl.volume < volumeControl.maxVolume)
            return [Assets.ICON_SOUND_DOWN_FILE, Assets.ICON_SOUND_DOWN_SELECTED_FILE, Assets.ICON_SOUND_DOWN]
        return [Assets.ICON_SOUND_UP_FILE, Assets.ICON_SOUND_UP_SELECTED_FILE, Assets.ICON_SOUND_UP]
    }

    readonly property alias menuButton: menuButton
    readonly property alias actionMenu: actionMenu
    readonly property alias keyboardButton: keyboardButton
    readonly property alias helpButton: helpButton
    readonly property alias settingsButton: settingsButton
    readonly property alias volumeButton: volumeButton
    readonly property alias volumeMenu: volumeMenu

    signal barBackToHomeClicked()
    signal barNewWorkspaceClicked()
    signal barWorkspacesClicked()
    signal helpButtonClicked()
    signal exitClicked()
    signal settingsButtonClicked()

    function hideMenu() {
        menuButton.checked = false
    }

    function updateClock(now) {
        var locale = Qt.locale(BarConfig.clock.locale)
        dateString = now.toLocaleString(locale, "dd/MM/yyyy")
        timeString = now.toLocaleString(locale, "h:mm AP")
    }

    // Help and settings: nothing while the board is locked; otherwise the board host's screen
    // state moves on from "initial".
    function _menuPress(boardState) {
        if (locked)
            return false
        volumeButton.checked = false
        if (boardHost) {
            hideMenu()
            if (boardHost.boardScreenState === Config.boardScreenStates.initial)
                boardHost.boardScreenState = boardState
        }
        return true
    }

    function _navigate(boardState) {
        if (locked)
            return false
        hideMenu()
        if (boardState && boardHost)
            boardHost.boardScreenState = boardState
        return true
    }

    function _setVolumeFromMenu(value) {
        if (!volumeControl)
            return
        var bounded = Math.round(Math.max(volumeControl.minVolume, Math.min(volumeControl.maxVolume, value)))
        slider.value = bounded
    }

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: Units.dp(BarConfig.bar.height)
    enabled: !mainWindow.loadingItems

    Component.onCompleted: updateClock(new Date())

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: bottomBar.updateClock(new Date())
    }

    Rectangle {
        anchors.fill: parent
        color: BarConfig.bar.color
    }

    // Touches on the bar stay with it.
    MouseArea {
        anchors.fill: parent
    }

    // ------------------------------------------------------------ left: menu, hub name and ID
    Button {
        id: menuButton
        objectName: "menuButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: Units.dp(BarConfig.menuButton.width)
        height: Units.dp(BarConfig.menuButton.height)
        padding: 0
        focusPolicy: Qt.NoFocus
        visible: bottomBar.inWorkspace || bottomBar.inCall
        enabled: bottomBar.boardInitial
        opacity: enabled ? 1 : BarConfig.menuButton.disabledOpacity
        checkable: !bottomBar.locked
        onPressed: volumeButton.checked = false
        onVisibleChanged: if (!visible) checked = false
        background: Rectangle {
            color: menuButton.checked ? BarConfig.bar.color : "transparent"
            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: Units.dp(BarConfig.menuButton.lineHeight)
                color: Items.bottomMenuLine.color
                visible: menuButton.checked
            }
        }
        contentItem: Item {
            Image {
                anchors.centerIn: parent
                width: Units.dp(BarConfig.menuButton.iconWidth)
                height: Units.dp(BarConfig.menuButton.iconHeight)
                sourceSize: Qt.size(width, height)
                source: Assets.ICON_OPTION_FILE.asset
            }
        }
    }

    Row {
        anchors.left: menuButton.right
        anchors.leftMargin: Units.dp(BarConfig.hubLabel.leftMargin)
        anchors.verticalCenter: parent.verticalCenter
        visible: bottomBar.inWorkspace || bottomBar.inCall
        Text {
            objectName: "hubName"
            text: bottomBar.serviceManager ? bottomBar.serviceManager.hubName : ""
            textFormat: Text.PlainText
            color: BarConfig.hubLabel.color
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(BarConfig.hubLabel.fontSize)
            font.letterSpacing: Units.dp(BarConfig.hubLabel.letterSpacing)
        }
        Text {
            objectName: "hubId"
            text: " (ID: " + (bottomBar.serviceManager ? bottomBar.serviceManager.hubId : "") + ")"
            textFormat: Text.PlainText
            color: BarConfig.hubLabel.color
            font.family: "Montserrat"
            font.pixelSize: Units.dp(BarConfig.hubLabel.fontSize)
            font.letterSpacing: Units.dp(BarConfig.hubLabel.letterSpacing)
        }
    }

    HubBottomBarActionMenu {
        id: actionMenu
        objectName: "actionMenu"
        anchors.left: parent.left
        anchors.bottom: parent.top
        visible: menuButton.checked
        onBackToHomeClicked: if (bottomBar._navigate("")) bottomBar.barBackToHomeClicked()
        onNewWorkspaceClicked: if (bottomBar._navigate(Config.boardScreenStates.newWorkspace)) bottomBar.barNewWorkspaceClicked()
        onWorkspacesClicked: if (bottomBar._navigate(Config.boardScreenStates.workspaces)) bottomBar.barWorkspacesClicked()
        onExitClicked: bottomBar.exitClicked()
    }

    // ------------------------------------------------------------ right: buttons and clock
    Item {
        id: clock
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(BarConfig.clock.rightMargin)
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Units.dp(BarConfig.clock.width)

        Text {
            objectName: "time"
            anchors.top: parent.top
            anchors.topMargin: Units.dp(BarConfig.clock.timeTopMargin)
            width: Units.dp(BarConfig.clock.timeWidth)
            height: Units.dp(BarConfig.clock.timeHeight)
            horizontalAlignment: Text.AlignHCenter
            text: bottomBar.timeString
            textFormat: Text.PlainText
            color: BarConfig.clock.color
            font.family: "Montserrat"
            font.pixelSize: Units.dp(BarConfig.clock.timeFontSize)
            font.letterSpacing: Units.dp(BarConfig.clock.letterSpacing)
        }
        Text {
            objectName: "date"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(BarConfig.clock.dateBottomMargin)
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(BarConfig.clock.dateWidth)
            height: Units.dp(BarConfig.clock.dateHeight)
            horizontalAlignment: Text.AlignHCenter
            text: bottomBar.dateString
            textFormat: Text.PlainText
            color: BarConfig.clock.color
            font.family: "Montserrat"
            font.pixelSize: Units.dp(BarConfig.clock.dateFontSize)
            font.letterSpacing: Units.dp(BarConfig.clock.letterSpacing)
        }
    }

    Row {
        id: buttonRow
        anchors.right: clock.left
        anchors.rightMargin: Units.dp(BarConfig.buttonRow.rightMargin)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Units.dp(BarConfig.buttonRow.spacing)

        HubBottomBarIconButton {
            id: keyboardButton
            objectName: "keyboardButton"
            iconSource: Assets.ICON_TOOLBAR_KEYBOARD.asset
            onClicked: {
                volumeButton.checked = false
                mainWindow.showVirtualKeyboard()
            }
        }
        HubBottomBarIconButton {
            id: helpButton
            objectName: "helpButton"
            visible: mainWindow.uiScreen !== Config.UIScreen.ConnectionErrorScreen
            enabled: visible
            iconSource: bottomBar.helpMenuEnabled ? Assets.BUTTON_HELP_NORMAL.asset : Assets.BUTTON_HELP_DISABLED.asset
            onClicked: {
                if (!bottomBar._menuPress(Config.boardScreenStates.feedback))
                    return
                bottomBar.helpMenuEnabled = true
                bottomBar.helpButtonClicked()
            }
        }
        HubBottomBarIconButton {
            id: settingsButton
            objectName: "settingsButton"
            iconSource: bottomBar.settingsMenuEnabled ? Assets.ICON_TOOLBAR_SETTINGS_ACTIVATED.asset : Assets.ICON_TOOLBAR_SETTINGS.asset
            onClicked: {
                if (!bottomBar._menuPress(Config.boardScreenStates.settings))
                    return
                bottomBar.settingsMenuEnabled = true
                bottomBar.settingsButtonClicked()
            }
        }
        HubBottomBarIconButton {
            id: volumeButton
            objectName: "volumeButton"
            visible: bottomBar.voipSupport
            enabled: visible
            checkable: !bottomBar.locked
            iconSource: checked ? bottomBar.volumeIcons[1].asset : bottomBar.volumeIcons[0].asset
            onCheckedChanged: if (checked) bottomBar.hideMenu()
        }
    }

    // ------------------------------------------------------------ volume menu
    Rectangle {
        id: volumeMenu
        objectName: "volumeMenu"
        visible: volumeButton.checked
        width: Units.dp(BarConfig.volumeMenu.width)
        height: Units.dp(BarConfig.volumeMenu.height)
        radius: Units.dp(BarConfig.volumeMenu.radius)
        color: BarConfig.bar.color
        anchors.bottom: parent.top
        // Half a button beyond the row's right end.
        x: buttonRow.x + buttonRow.width + Units.dp(BarConfig.buttonRow.buttonWidth) / 2 - width

        Image {
            id: muteIcon
            objectName: "muteIcon"
            x: Units.dp(BarConfig.volumeMenu.iconMargin)
            y: Units.dp(BarConfig.volumeMenu.iconMargin)
            width: Units.dp(BarConfig.volumeMenu.iconSize)
            height: width
            sourceSize: Qt.size(width, height)
            source: bottomBar.volumeIcons[2].asset
            MouseArea {
                anchors.fill: parent
                onClicked: if (bottomBar.volumeControl) bottomBar.volumeControl.mute = !bottomBar.volumeControl.mute
            }
        }

        Item {
            id: slider
            objectName: "volumeSlider"
            property real value: bottomBar.volumeControl ? bottomBar.volumeControl.volume : 0
            readonly property real minimum: bottomBar.volumeControl ? bottomBar.volumeControl.minVolume : 0
            readonly property real maximum: bottomBar.volumeControl ? bottomBar.volumeControl.maxVolume : 100
            readonly property real position: maximum > minimum ? (value - minimum) / (maximum - minimum) : 0

            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: BarConfig.volumeMenu.sliderBottomMargin
            width: Units.dp(BarConfig.volumeMenu.sliderWidth)
            height: Units.dp(BarConfig.volumeMenu.sliderHeight)

            onValueChanged: {
                if (bottomBar.volumeControl && bottomBar.volumeControl.volume !== value)
                    bottomBar.volumeControl.volume = value
            }

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: BarConfig.volumeMenu.trackColor
            }
            Rectangle {
                width: parent.width
                height: parent.height * (1 - slider.position)
                radius: width / 2
                color: BarConfig.volumeMenu.emptyColor
            }
            Rectangle {
                objectName: "volumeHandle"
                width: Units.dp(BarConfig.volumeMenu.handleSize)
                height: width
                radius: width / 2
                color: BarConfig.volumeMenu.handleColor
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height * (1 - slider.position) - height / 2
            }
        }

        // As wide as the menu, over the slider: a press or a move sets the volume there.
        MouseArea {
            objectName: "volumeTouchArea"
            x: 0
            y: slider.y
            width: parent.width
            height: slider.height
            preventStealing: true
            function _apply(mouse) {
                var maximum = slider.maximum
                bottomBar._setVolumeFromMenu((1 - mouse.y / slider.height) * maximum)
            }
            onPressed: _apply(mouse)
            onPositionChanged: _apply(mouse)
            onWheel: bottomBar._setVolumeFromMenu(slider.value + (wheel.angleDelta.y > 0 ? 1 : -1))
        }
    }

    // The stored volume changed elsewhere: the slider follows.
    Connections {
        target: bottomBar.volumeControl
        ignoreUnknownSignals: true
        function onVolumeChanged() { slider.value = bottomBar.volumeControl.volume }
    }
}
