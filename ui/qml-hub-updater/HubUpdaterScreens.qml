import QtQuick 2.15
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// The updater's overlay over the whole window: one of its five screens by state, an opaque
// background while one shows, and every touch beneath it swallowed.
Item {
    id: overlay

    property string updateState: UpdaterConfig.updaterScreenStates.showUpdate
    property bool isForceUpdate: false
    property string newVersionNumber: ""
    readonly property bool showProgress: typeof SHOW_DOWNLOAD_UPDATE_PROGRESS === "undefined" || SHOW_DOWNLOAD_UPDATE_PROGRESS === true
    readonly property bool windowAllows: mainWindow.uiScreen === "HomeScreen" || mainWindow.uiScreen === "CommunicationScreen"
    readonly property bool anyScreenVisible: available.visible || required.visible || downloading.visible || ready.visible
                                             || failed.visible
    readonly property string downloadButtonText: showProgress ? qsTr(Strings.BUTTON_DOWNLOAD_UPDATE) : qsTr(Strings.BUTTON_INSTALL_UPDATE)

    signal downloadUpdateButtonClicked()
    signal downloadLaterButtonClicked()
    signal downloadCancelButtonClicked()
    signal downloadInstallButtonClicked()

    function updateDownloadProgress(progress) {
        downloading.progress = progress
    }

    anchors.fill: parent
    z: UpdaterConfig.overlay.z

    MouseArea {
        anchors.fill: parent
        preventStealing: true
    }
    MultiPointTouchArea {
        anchors.fill: parent
        mouseEnabled: false
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: Colors.viewBackgroundPrimaryColor
        opacity: UpdaterConfig.overlay.backgroundOpacity
        visible: overlay.anyScreenVisible
    }

    HubUpdaterDownloadAvailable {
        id: available
        objectName: "updaterAvailable"
        visible: overlay.updateState === UpdaterConfig.updaterScreenStates.showUpdate && !overlay.isForceUpdate && overlay.windowAllows
        newVersionNumber: overlay.newVersionNumber
        downloadButtonText: overlay.downloadButtonText
        onDownloadClicked: overlay.downloadUpdateButtonClicked()
        onLaterClicked: overlay.downloadLaterButtonClicked()
    }

    HubUpdaterDownloadForced {
        id: required
        objectName: "updaterRequired"
        visible: overlay.updateState === UpdaterConfig.updaterScreenStates.showUpdate && overlay.isForceUpdate && overlay.windowAllows
        newVersionNumber: overlay.newVersionNumber
        downloadButtonText: overlay.downloadButtonText
        onDownloadClicked: overlay.downloadUpdateButtonClicked()
    }

    HubUpdaterDownloadProgress {
        id: downloading
        objectName: "updaterDownloading"
        visible: overlay.updateState === UpdaterConfig.updaterScreenStates.updating
        isForceUpdate: overlay.isForceUpdate
        showProgress: overlay.showProgress
        onCancelClicked: overlay.downloadCancelButtonClicked()
    }

    HubUpdaterDownloadReady {
        id: ready
        objectName: "updaterReady"
        visible: overlay.updateState === UpdaterConfig.updaterScreenStates.updated
        newVersionNumber: overlay.newVersionNumber
        onInstallClicked: overlay.downloadInstallButtonClicked()
    }

    HubUpdaterDownloadError {
        id: failed
        objectName: "updaterError"
        visible: overlay.updateState === UpdaterConfig.updaterScreenStates.error
        onCancelClicked: overlay.downloadCancelButtonClicked()
        onRetryClicked: overlay.downloadUpdateButtonClicked()
    }
}
