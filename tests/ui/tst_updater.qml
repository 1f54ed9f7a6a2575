import QtQuick 2.15
import QtTest 1.15

// The updater: the checker's answers and buttons over a recording service manager, the five
// screens of its overlay, the notice of a newer version, and pictures of the screens.
Item {
    property alias mainWindow: testCase.win

    // The hub service manager as the checker sees it: its signals, and its calls recorded.
    QtObject {
        id: service
        signal noUpdateAvailable()
        signal badRequestUpdateInfoError()
        signal tokenMismatchUpdateInfoError()
        signal unexistentVersionUpdateInfoError()
        signal unexpectedStatusCodeUpdateInfoError()
        signal newUpdateAvailable(string appVersionTag, string downloadUrl, string releaseNotes, real downloadSize, bool forced)
        signal downloadSoftwareProgress(real bytesReceived, real bytesTotal)
        signal downloadSoftwareCompleted(string filePath)
        signal unexistentVersionDownloadSoftwareError()
        signal unexpectedStatusCodeDownloadSotfwareError()
        signal downloadSoftwareCanceled()
        signal installSoftwareError(string error)
        function updateCheck() { callLog.record("service.updateCheck") }
        function updateSoftware(url, version) { callLog.record("service.updateSoftware", [url, version]) }
        function cancelUpdateSoftware() { callLog.record("service.cancelUpdateSoftware") }
        property bool refuseInstall: false
        function install(path) {
            callLog.record("service.install", [path])
            if (refuseInstall)
                installSoftwareError("Installing updates is not supported here")
        }
    }

    MainWindowTestCase {
        id: testCase
        name: "Updater"

        property var checker: null
        readonly property string url: "https://cloud.tessary.test/canvas/api/pub/releases/download/v1.2.0.1"

        function init() {
            openMainWindow()
            callLog.clear()
            var component = Qt.createComponent("qrc:/qml-hub-updater/HubUpdaterChecker.qml")
            compare(component.status, Component.Ready, component.errorString())
            checker = createTemporaryObject(component, win.contentItem, { serviceManager: service })
            verify(checker !== null)
        }

        function screens() { return checker.hubUpdaterScreens }
        function screen(name) { return findChild(screens(), name) }
        function button(screenName, name) { return findChild(screen(screenName), name) }

        function announce(forced, size) {
            service.newUpdateAvailable("v1.2.0.1", url, "Faster boards", size === undefined ? 2000 : size, forced)
            verify(screens() !== null)
        }

        function test_checksAtCreation() {
            compare(callLog.count("service.updateCheck"), 1)
            var none = signalSpyFor(checker, "noUpdateAvailable")
            service.noUpdateAvailable()
            service.tokenMismatchUpdateInfoError()
            service.unexpectedStatusCodeUpdateInfoError()
            compare(none.count, 3)
            compare(screens(), null)
        }

        function test_availableThenLater() {
            var available = signalSpyFor(checker, "updateAvailable")
            var canceled = signalSpyFor(checker, "updateCanceled")
            announce(false)
            compare(available.count, 1)
            compare(available.signalArguments[0][0], "v1.2.0.1")
            verify(!checker.autoCheck)
            verify(screen("updaterAvailable").visible)
            verify(!screen("updaterRequired").visible)
            verify(screen("dimming").visible)
            mouseClick(button("updaterAvailable", "laterButton"))
            compare(canceled.count, 1)
            compare(checker.hubUpdaterScreens, null)
        }

        // Nothing of the overlay shows while another kind of screen is in front.
        function test_windowCondition() {
            win.uiScreen = "ConnectionErrorScreen"
            announce(false)
            verify(!screen("updaterAvailable").visible)
            verify(!screen("dimming").visible)
            win.uiScreen = "CommunicationScreen"
            verify(screen("updaterAvailable").visible)
        }

        function test_downloadCancelled() {
            var canceled = signalSpyFor(checker, "updateCanceled")
            announce(false)
            mouseClick(button("updaterAvailable", "downloadButton"))
            compare(callLog.lastArguments("service.updateSoftware"), [url, "v1.2.0.1"])
            verify(screen("updaterDownloading").visible)
            service.downloadSoftwareProgress(1000, 2000)
            compare(findChild(screen("updaterDownloading"), "percentage").text, "50%")
            mouseClick(button("updaterDownloading", "cancelButton"))
            compare(callLog.count("service.cancelUpdateSoftware"), 1)
            compare(canceled.count, 1)
            compare(checker.hubUpdaterScreens, null)
        }

        // A size of 0 in the answer: the transfer's own total is the reference.
        function test_percentageWithoutSize() {
            announce(false, 0)
            mouseClick(button("updaterAvailable", "downloadButton"))
            service.downloadSoftwareProgress(250, 1000)
            compare(findChild(screen("updaterDownloading"), "percentage").text, "25%")
            service.downloadSoftwareProgress(0, 1000)
            compare(findChild(screen("updaterDownloading"), "percentage").text, "25%")
        }

        function test_requiredUpdate() {
            announce(true)
            verify(screen("updaterRequired").visible)
            verify(!screen("updaterAvailable").visible)
            mouseClick(button("updaterRequired", "downloadButton"))
            verify(screen("updaterDownloading").visible)
            verify(!button("updaterDownloading", "cancelButton").visible)
            service.unexpectedStatusCodeDownloadSotfwareError()
            verify(screen("updaterError").visible)
            mouseClick(button("updaterError", "retryButton"))
            compare(callLog.count("service.updateSoftware"), 2)
            service.unexistentVersionDownloadSoftwareError()
            mouseClick(button("updaterError", "cancelButton"))
            compare(callLog.count("service.cancelUpdateSoftware"), 1)
            verify(screen("updaterRequired").visible)
        }

        function test_install() {
            var installing = signalSpyFor(checker, "updateInstalling")
            announce(false)
            mouseClick(button("updaterAvailable", "downloadButton"))
            service.downloadSoftwareCompleted("/tmp/{1234}release.exe")
            verify(screen("updaterReady").visible)
            compare(findChild(screen("updaterReady"), "readyMessage").text, "Version v1.2.0.1 is ready to install.")
            mouseClick(button("updaterReady", "installButton"))
            compare(callLog.lastArguments("service.install"), ["/tmp/{1234}release.exe"])
            compare(installing.count, 1)
            compare(checker.hubUpdaterScreens, null)
        }

        // A release that cannot be installed shows the error screen, and stays.
        function test_installFails() {
            var installing = signalSpyFor(checker, "updateInstalling")
            announce(false)
            mouseClick(button("updaterAvailable", "downloadButton"))
            service.downloadSoftwareCompleted("/tmp/{1234}release.exe")
            service.refuseInstall = true
            mouseClick(button("updaterReady", "installButton"))
            service.refuseInstall = false
            verify(screens() !== null)
            verify(screen("updaterError").visible)
            compare(installing.count, 0)
        }

        function test_periodicCheckOnlyWhenIdle() {
            callLog.clear()
            hubConnectionManager.callStatus = 4
            checker.periodicCheck()
            compare(callLog.count("service.updateCheck"), 0)
            hubConnectionManager.callStatus = -1
            hubConnectionManager.workspaceStatus = 5
            checker.periodicCheck()
            compare(callLog.count("service.updateCheck"), 0)
            hubConnectionManager.workspaceStatus = -1
            checker.periodicCheck()
            compare(callLog.count("service.updateCheck"), 1)
            verify(findChild(checker, "updateCheckTimer").running)
            announce(false)
            verify(!findChild(checker, "updateCheckTimer").running)
        }

        function test_servicesLostOnErrorScreen() {
            var none = signalSpyFor(checker, "noUpdateAvailable")
            announce(false)
            mouseClick(button("updaterAvailable", "downloadButton"))
            service.unexpectedStatusCodeDownloadSotfwareError()
            hubConnectionManager.servicesConnectionError()
            compare(callLog.count("service.cancelUpdateSoftware"), 1)
            compare(checker.hubUpdaterScreens, null)
            compare(none.count, 1)
        }

        function test_touchesSwallowed() {
            announce(false)
            var below = createTemporaryQmlObject("import QtQuick 2.15; MouseArea { anchors.fill: parent; property int presses: 0; onPressed: ++presses }",
                                                 win.contentItem, "below")
            below.z = 1
            mouseClick(win.contentItem, 20, 20)
            compare(below.presses, 0)
        }

        function test_notice() {
            var component = Qt.createComponent("qrc:/HubHomeScreenVersionAvailable.qml")
            compare(component.status, Component.Ready, component.errorString())
            var notice = createTemporaryObject(component, win.contentItem, { version: "" })
            verify(!notice.visible)
            notice.version = "v1.2.0.1"
            verify(notice.visible)
            verify(findChild(notice, "noticeText").text.indexOf("Version v1.2.0.1 is now available.") === 0)
            var clicked = signalSpyFor(notice, "updateButtonClicked")
            notice.z = 5000
            waitForRendering(win.contentItem, 2000)
            mouseClick(notice, notice.width / 2, notice.height / 2)
            compare(clicked.count, 1)
            win.uiScreen = "CommunicationScreen"
            verify(!notice.visible)
        }

        // Pictures of the five screens at 1920 x 1080 for a person to look at.
        function test_screenshots() {
            var folder = testSupport.screenshotFolder
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
            var shoot = function (name) {
                wait(150)
                waitForRendering(win.contentItem, 2000)
                var image = grabImage(win.contentItem)
                var path = folder + "/updater-" + name + ".png"
                image.save(path)
                verify(testSupport.resourceExists(path), path)
                testSupport.announce("Screenshot: " + path)
            }
            announce(false)
            shoot("1-available")
            checker.forceUpdate = true
            screens().isForceUpdate = true
            shoot("2-required")
            checker.forceUpdate = false
            screens().isForceUpdate = false
            mouseClick(button("updaterAvailable", "downloadButton"))
            service.downloadSoftwareProgress(1400, 2000)
            shoot("3-downloading")
            service.downloadSoftwareCompleted("/tmp/{1234}release.exe")
            shoot("4-ready")
            screens().updateState = "error"
            shoot("5-error")
        }
    }
}
