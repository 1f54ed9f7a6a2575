import QtQuick 2.15
import "qrc:/components"
import "qrc:/"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/config-hub.js" as Config
import "qrc:/qml-hub-manage/config-hub-manage.js" as ManageConfig

// The settings screen: the hub's information, audio and video (where calls are supported) and
// the proxy, one page at a time, with Back and Save. Opened over the connection-error screen,
// only the proxy page can be used.
Rectangle {
    id: screen

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var webrtcConnection: typeof WEBRTC_CONNECTION !== "undefined" ? WEBRTC_CONNECTION : null
    readonly property var mediaControl: typeof MEDIA_CONTROL !== "undefined" ? MEDIA_CONTROL : null
    readonly property var volumeControl: typeof VOLUME_CONTROL !== "undefined" ? VOLUME_CONTROL : null
    readonly property bool voipSupport: typeof VoIP_SUPPORT !== "undefined" && !!VoIP_SUPPORT
    readonly property bool proxySupport: typeof PROXY_SUPPORT !== "undefined" && !!PROXY_SUPPORT
    readonly property var proxyControl: proxySupport && typeof PROXY_CONTROL !== "undefined" ? PROXY_CONTROL : null
    readonly property bool isolatedCanvas: typeof ISOLATED_CANVAS !== "undefined" && !!ISOLATED_CANVAS
    readonly property string deployEnvironment: typeof DEPLOY_ENVIRONMENT !== "undefined" && DEPLOY_ENVIRONMENT ? DEPLOY_ENVIRONMENT : ""

    readonly property bool showCompleted: mainWindow.uiScreen !== Config.UIScreen.ConnectionErrorScreen
    readonly property bool proxyAllowed: isolatedCanvas
                                         || (connectionManager === null
                                             || (connectionManager.callStatus !== mainWindow.statusValues.CALL_STATUS_CONNECTED
                                                 && connectionManager.workspaceStatus !== mainWindow.statusValues.WORKSPACE_STATUS_OPEN))
    property bool checkingProxy: false
    property var errorMessage: null
    property var mediaPage: null
    readonly property var currentPage: state === ManageConfig.optionSelected.info ? infoPage
                                       : state === ManageConfig.optionSelected.proxy ? proxyPage
                                       : state === ManageConfig.optionSelected.audioVideo ? mediaPage : null
    readonly property bool modified: currentPage !== null && !!currentPage.modified
    readonly property alias infoPage: infoPage
    readonly property alias proxyPage: proxyPage
    readonly property alias saveButton: saveButton
    readonly property alias backButton: backButton

    signal backButtonClicked()
    signal saveButtonClicked()
    signal updateButtonClicked()

    function _applyMediaDevices() {
        if (!voipSupport || !webrtcConnection || !mediaControl)
            return
        webrtcConnection.changeRecordingAudioDevice(mediaControl.audioInput)
        webrtcConnection.changePlayoutAudioDevice(mediaControl.audioOutput)
        webrtcConnection.changeVideoDevice(mediaControl.videoInput)
        webrtcConnection.changeVideoResolution(mediaControl.videoInput, mediaControl.videoResolution)
    }

    function save() {
        if (state === ManageConfig.optionSelected.info) {
            infoPage.save()
        } else if (state === ManageConfig.optionSelected.audioVideo && mediaPage) {
            if (mediaControl) {
                mediaControl.audioInput = mediaPage.audioInput
                mediaControl.audioOutput = mediaPage.audioOutput
                mediaControl.videoInput = mediaPage.videoInput
                mediaControl.videoResolution = mediaPage.videoResolution
            }
            if (volumeControl)
                volumeControl.alertVolume = mediaPage.alertVolume
            _applyMediaDevices()
        } else if (state === ManageConfig.optionSelected.proxy && proxyControl) {
            proxyControl.type = proxyPage.type
            proxyControl.user = proxyPage.user
            proxyControl.ip = proxyPage.host
            proxyControl.password = proxyPage.password
            proxyControl.port = proxyPage.port
            proxyControl.pac = proxyPage.pac
            mainWindow.proxyErrorCatched = true
            checkingProxy = true
            proxyControl.applySettings()
        } else {
            Logger.warn("pressed Save Configuration when no state setted:", state)
        }
        saveButtonClicked()
    }

    function goBack() {
        _applyMediaDevices()
        _releasePreview()
        var board = mainWindow.hubBoardComponent
        if (board && board.inWorkspace() && board.boardScreenState === Config.boardScreenStates.settings)
            board.boardScreenState = Config.boardScreenStates.initial
        backButtonClicked()
    }

    function _message(text, onConfirmed) {
        if (errorMessage)
            return
        var message = messageFactory.createObject(mainWindow.contentItem, {
            textValue: text, textColor: "white", buttonTextValue: "OK", z: 1100
        })
        errorMessage = message
        message.buttonClicked.connect(function () {
            if (onConfirmed)
                onConfirmed()
        })
        message.hidden.connect(function () {
            if (errorMessage === message)
                errorMessage = null
            message.destroy()
        })
        message.show()
    }

    // Over the board host and under the bottom bar (z 300), which stays usable on it.
    parent: mainWindow.uiScreen === Config.UIScreen.ConnectionErrorScreen && mainWindow.connectionErrorWindow
            ? mainWindow.connectionErrorWindow : mainWindow.contentItem
    anchors.fill: parent
    color: ManageConfig.screen.backgroundColor
    state: showCompleted ? ManageConfig.optionSelected.info : ManageConfig.optionSelected.proxy
    z: 250

    Component.onCompleted: {
        if (voipSupport && webrtcConnection) {
            webrtcConnection.refreshRecordingAudioDevices()
            webrtcConnection.refreshPlayoutAudioDevices()
            webrtcConnection.refreshVideoDevices()
        }
        if (mainWindow.hubBottomBarComponent)
            mainWindow.hubBottomBarComponent.setSettingsMenuState(true)
        mainWindow.manageWindow = screen
        if (voipSupport)
            mediaPage = factory.create(factory.files.manageMedia, pages, { stopsCameraWhenHidden: false })
        if (mediaPage) {
            // Top-aligned with the menu like the other pages, centred right of it.
            mediaPage.x = Qt.binding(function () { return Math.round((pages.width - mediaPage.width) / 2) })
            mediaPage.visible = Qt.binding(function () { return screen.state === ManageConfig.optionSelected.audioVideo })
            mediaPage.visibleChanged.connect(screen._mediaPageShown)
            _mediaPageShown()
        }
    }

    // The preview runs while the audio and video page shows. The screen stops only the camera it
    // started: when the page hides, and when the screen goes however it goes (Back, the automatic
    // back, any destruction), unless the camera was running before the page showed or a call is
    // being placed from the home screen.
    property bool cameraWasStarted: false
    property bool previewStarted: false
    // A call that ends while the page shows leaves its camera running for the preview (the call
    // view stops it only when this page is not shown): from then on it is the preview's camera.
    readonly property bool callConnected: connectionManager !== null
                                          && connectionManager.callStatus === mainWindow.statusValues.CALL_STATUS_CONNECTED
    onCallConnectedChanged: {
        if (!callConnected && previewStarted)
            cameraWasStarted = false
    }

    function _mediaPageShown() {
        if (!webrtcConnection || !mediaPage)
            return
        if (!mediaPage.visible) {
            _releasePreview()
            return
        }
        if (!previewStarted)
            cameraWasStarted = webrtcConnection.localCameraStarted
        previewStarted = true
        webrtcConnection.startLocalCamera()
    }

    function _releasePreview() {
        if (!previewStarted || !webrtcConnection)
            return
        previewStarted = false
        var home = mainWindow.hubHomeScreenComponent
        if (!cameraWasStarted && !(home && home.screenState === "call"))
            webrtcConnection.stopLocalCamera()
    }

    Component.onDestruction: {
        _releasePreview()
        if (mainWindow.manageWindow === screen)
            mainWindow.manageWindow = null
    }

    ScreenFactory {
        id: factory
    }

    // Touches stay on the screen.
    MouseArea {
        anchors.fill: parent
    }

    Text {
        id: title
        objectName: "title"
        x: Units.dp(ManageConfig.screen.titleLeft)
        anchors.verticalCenter: logo.verticalCenter
        text: qsTr(Strings.LABEL_MANAGE_HUB) + (screen.deployEnvironment !== "" ? " - " + screen.deployEnvironment : "")
        textFormat: Text.PlainText
        color: ManageConfig.screen.titleColor
        font.family: "Montserrat"
        font.weight: Font.Light
        font.pixelSize: Units.dp(ManageConfig.screen.titleFontSize)
        font.letterSpacing: Units.dp(ManageConfig.screen.titleLetterSpacing)
    }

    Image {
        id: logo
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Units.dp(ManageConfig.screen.logoMargin)
        width: Units.dp(Assets.ICON_DARK.width)
        height: Units.dp(Assets.ICON_DARK.height)
        sourceSize: Qt.size(width, height)
        source: Assets.ICON_DARK.asset
    }

    Column {
        id: menu
        objectName: "pageMenu"
        x: Units.dp(ManageConfig.screen.menuLeft)
        anchors.top: title.bottom
        anchors.topMargin: Units.dp(ManageConfig.screen.menuTop)
        spacing: Units.dp(ManageConfig.screen.menuSpacing)

        HubManageMainMenuButton {
            id: infoEntry
            objectName: "infoEntry"
            textValue: qsTr(Strings.BUTTON_HUB_INFO)
            enabled: screen.showCompleted
            selected: screen.state === ManageConfig.optionSelected.info
            onClicked: screen.state = ManageConfig.optionSelected.info
        }
        HubManageMainMenuButton {
            id: mediaEntry
            objectName: "audioVideoEntry"
            visible: screen.voipSupport
            textValue: qsTr(Strings.BUTTON_AUDIO_VIDEO)
            enabled: screen.showCompleted
            selected: screen.state === ManageConfig.optionSelected.audioVideo
            onClicked: screen.state = ManageConfig.optionSelected.audioVideo
        }
        HubManageMainMenuButton {
            id: proxyEntry
            objectName: "proxyEntry"
            visible: screen.proxySupport
            textValue: qsTr(Strings.BUTTON_PROXY)
            enabled: screen.proxyAllowed
            selected: screen.state === ManageConfig.optionSelected.proxy
            onClicked: screen.state = ManageConfig.optionSelected.proxy
        }
    }

    Rectangle {
        objectName: "selector"
        x: Units.dp(ManageConfig.screen.selectorX)
        width: Units.dp(ManageConfig.screen.selectorWidth)
        height: Units.dp(ManageConfig.screen.selectorHeight)
        color: Colors.settingsSelectorColor
        readonly property var entry: screen.state === ManageConfig.optionSelected.proxy ? proxyEntry
                                     : screen.state === ManageConfig.optionSelected.audioVideo ? mediaEntry : infoEntry
        y: menu.y + entry.y + entry.height / 2 - height / 2
        Behavior on y { NumberAnimation { duration: ManageConfig.screen.selectorDuration; easing.type: Easing.OutExpo } }
    }

    Rectangle {
        objectName: "separator"
        x: Units.dp(ManageConfig.screen.separatorLeft)
        anchors.top: menu.top
        width: Units.dp(ManageConfig.screen.separatorWidth)
        height: Units.dp(ManageConfig.screen.separatorHeight)
        color: ManageConfig.screen.separatorColor
    }

    Item {
        id: pages
        anchors.top: menu.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: backButton.top

        HubManageInfo {
            id: infoPage
            objectName: "infoPage"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: screen.state === ManageConfig.optionSelected.info
            enabled: visible
        }

        HubManageProxy {
            id: proxyPage
            objectName: "proxyPage"
            visible: screen.proxySupport && screen.state === ManageConfig.optionSelected.proxy
            enabled: visible
        }
    }

    // The update banner: a newer version is known, on the home screen's side of the program.
    HubHomeScreenVersionAvailable {
        objectName: "updateBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(ManageConfig.screen.buttonMargin)
        visible: screen.state === ManageConfig.optionSelected.info && mainWindow.updateVersionAvailable !== ""
                 && mainWindow.uiScreen === Config.UIScreen.HomeScreen
        version: mainWindow.updateVersionAvailable
        onUpdateButtonClicked: screen.updateButtonClicked()
    }

    HubButton {
        id: backButton
        objectName: "backButton"
        x: Units.dp(ManageConfig.screen.buttonMargin)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(ManageConfig.screen.buttonMargin)
        width: Units.dp(ManageConfig.screen.buttonWidth)
        height: Units.dp(ManageConfig.screen.buttonHeight)
        textValue: "< " + qsTr(Strings.BUTTON_BACK)
        backgroundColor: Items.ButtonOutline_1.enabledState.backgroundColor
        borderColor: Items.ButtonOutline_1.enabledState.borderColor
        textColor: Items.ButtonOutline_1.enabledState.textColor
        onClicked: screen.goBack()
    }

    HubButton {
        id: saveButton
        objectName: "saveButton"
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(ManageConfig.screen.buttonMargin)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(ManageConfig.screen.buttonMargin)
        width: Units.dp(ManageConfig.screen.buttonWidth)
        height: Units.dp(ManageConfig.screen.buttonHeight)
        textValue: qsTr(Strings.BUTTON_SAVE)
        enabled: screen.modified
        onClicked: screen.save()
    }

    // The proxy being checked: a spinning cover that keeps input off the screen.
    HubSplashLoading {
        objectName: "proxyCheckCover"
        anchors.fill: parent
        z: 10
        visible: screen.checkingProxy
        spinning: visible
        color: Qt.rgba(0x18 / 255, 0x18 / 255, 0x1c / 255, 0.85)
        text: qsTr(Strings.LABEL_CONFIG_PROXY)
        MouseArea { anchors.fill: parent }
    }

    Connections {
        target: screen.proxyControl
        ignoreUnknownSignals: true
        function onProxyError(error) {
            mainWindow.proxyErrorCatched = true
            screen.checkingProxy = false
            screen._message("Proxy Error: " + error, null)
        }
        function onProxyConfiguredOk() {
            screen.checkingProxy = false
            screen._message("Proxy configured successfully", function () {
                mainWindow.proxyErrorCatched = false
                mainWindow.restartConnectionProcessByProxyConfiguration()
            })
        }
    }

    // A call that connects or a lost service connection takes the screen away.
    Connections {
        target: screen.connectionManager
        ignoreUnknownSignals: true
        function onCallConnected() { screen.goBack() }
        function onServicesConnectionError() { screen.goBack() }
    }

    Component {
        id: messageFactory
        HubErrorMessage {}
    }
}
