import QtQuick 2.15
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// Asks the hub service manager for updates at creation and every ten minutes while the hub is
// idle, shows the updater's overlay in the main window when one is there, and drives its
// download and install. The home screen's host creates it and follows its four signals.
Item {
    id: checker

    property bool forceUpdate: false
    property bool autoCheck: true
    property var hubUpdaterScreens: null
    property var downloadFileSize: undefined
    property string downloadURL: ""
    property string newVersionNumber: ""
    property string updateInstallerPath: ""

    // The native objects, by their context names; tests hand in their own.
    property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    property var statusValues: mainWindow.statusValues

    signal noUpdateAvailable()
    signal updateAvailable(var versionNumber)
    signal updateCanceled()
    signal updateInstalling()

    function checkForUpdate() {
        if (serviceManager)
            serviceManager.updateCheck()
    }

    function loadUpdaterScreensComponent(forceUpdate, newVersionNumber) {
        _destroyScreens()
        var component = Qt.createComponent("qrc:/qml-hub-updater/HubUpdaterScreens.qml")
        if (component.status !== Component.Ready) {
            console.warn("HubUpdaterChecker: cannot load the updater screens", component.errorString())
            return
        }
        hubUpdaterScreens = component.createObject(mainWindow.contentItem, {
            isForceUpdate: forceUpdate,
            newVersionNumber: newVersionNumber,
            updateState: UpdaterConfig.updaterScreenStates.showUpdate
        })
        hubUpdaterScreens.downloadUpdateButtonClicked.connect(_onDownload)
        hubUpdaterScreens.downloadLaterButtonClicked.connect(_onLater)
        hubUpdaterScreens.downloadCancelButtonClicked.connect(_onCancel)
        hubUpdaterScreens.downloadInstallButtonClicked.connect(_onInstall)
    }

    function startForceUpdate() {
        loadUpdaterScreensComponent(true, newVersionNumber)
    }

    // The ten-minute check: only while no call and no workspace are open.
    function periodicCheck() {
        if (!connectionManager || (connectionManager.callStatus === statusValues.CALL_STATUS_NONE
                                   && connectionManager.workspaceStatus === statusValues.WORKSPACE_STATUS_NONE))
            checkForUpdate()
    }

    function _setState(state) {
        if (hubUpdaterScreens)
            hubUpdaterScreens.updateState = state
    }

    function _destroyScreens() {
        if (hubUpdaterScreens) {
            hubUpdaterScreens.destroy()
            hubUpdaterScreens = null
        }
    }

    function _cancelAndClose() {
        updateCanceled()
        _destroyScreens()
    }

    function _onDownload() {
        if (downloadURL !== "" && newVersionNumber !== "") {
            _setState(UpdaterConfig.updaterScreenStates.updating)
            serviceManager.updateSoftware(downloadURL, newVersionNumber)
        } else {
            _cancelAndClose()
        }
    }

    function _onLater() {
        _setState(UpdaterConfig.updaterScreenStates.canceled)
        _cancelAndClose()
    }

    function _onCancel() {
        serviceManager.cancelUpdateSoftware()
        if (forceUpdate)
            _setState(UpdaterConfig.updaterScreenStates.showUpdate)
        else
            _cancelAndClose()
    }

    function _onInstall() {
        if (updateInstallerPath === "") {
            _cancelAndClose()
            return
        }
        serviceManager.install(updateInstallerPath)
        // A required update keeps its screen up while the installer takes over.
        if (!forceUpdate && hubUpdaterScreens && hubUpdaterScreens.updateState === UpdaterConfig.updaterScreenStates.updated) {
            updateInstalling()
            _destroyScreens()
        }
    }

    function _onUpdateAnswer(appVersionTag, downloadUrl, releaseNotes, downloadSize, forced) {
        newVersionNumber = appVersionTag
        downloadFileSize = downloadSize
        downloadURL = downloadUrl
        forceUpdate = forced
        autoCheck = false
        loadUpdaterScreensComponent(forced, appVersionTag)
        updateAvailable(appVersionTag)
    }

    anchors.fill: parent

    Component.onCompleted: {
        if (autoCheck)
            checkForUpdate()
        if (forceUpdate)
            startForceUpdate()
    }
    Component.onDestruction: _destroyScreens()

    Timer {
        objectName: "updateCheckTimer"
        interval: UpdaterConfig.checkInterval
        repeat: true
        running: checker.autoCheck
        onTriggered: checker.periodicCheck()
    }

    Connections {
        target: checker.serviceManager
        ignoreUnknownSignals: true
        function onNoUpdateAvailable() { checker.noUpdateAvailable() }
        function onBadRequestUpdateInfoError() { checker.noUpdateAvailable() }
        function onTokenMismatchUpdateInfoError() { checker.noUpdateAvailable() }
        function onUnexistentVersionUpdateInfoError() { checker.noUpdateAvailable() }
        function onUnexpectedStatusCodeUpdateInfoError() { checker.noUpdateAvailable() }
        function onNewUpdateAvailable(appVersionTag, downloadUrl, releaseNotes, downloadSize, forced) {
            checker._onUpdateAnswer(appVersionTag, downloadUrl, releaseNotes, downloadSize, forced)
        }
        function onUpdateAvailable(appVersionTag, downloadUrl, releaseNotes, downloadSize, forced) {
            checker._onUpdateAnswer(appVersionTag, downloadUrl, releaseNotes, downloadSize, forced)
        }
        // With no size in the answer, the transfer's own total is the reference.
        function onDownloadSoftwareProgress(bytesReceived, bytesTotal) {
            if (bytesReceived <= 0 || !checker.hubUpdaterScreens)
                return
            var reference = checker.downloadFileSize > 0 ? checker.downloadFileSize : bytesTotal
            if (reference > 0)
                checker.hubUpdaterScreens.updateDownloadProgress((bytesReceived / reference * 100).toFixed(0))
        }
        function onDownloadSoftwareCompleted(filePath) {
            checker.downloadURL = ""
            checker.updateInstallerPath = filePath
            checker._setState(UpdaterConfig.updaterScreenStates.updated)
        }
        function onUnexistentVersionDownloadSoftwareError() { checker._setState(UpdaterConfig.updaterScreenStates.error) }
        function onUnexpectedStatusCodeDownloadSotfwareError() { checker._setState(UpdaterConfig.updaterScreenStates.error) }
        function onInstallSoftwareError(error) { checker._setState(UpdaterConfig.updaterScreenStates.error) }
        function onDownloadSoftwareCanceled() { checker.noUpdateAvailable() }
    }

    Connections {
        target: checker.connectionManager
        ignoreUnknownSignals: true
        function onServicesConnectionError() {
            if (checker.hubUpdaterScreens) {
                if (checker.hubUpdaterScreens.updateState === UpdaterConfig.updaterScreenStates.error)
                    checker._onCancel()
                else
                    checker._setState(UpdaterConfig.updaterScreenStates.canceled)
            }
            checker.noUpdateAvailable()
        }
    }
}
