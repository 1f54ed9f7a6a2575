import QtQuick 2.15
import QtTest 1.15
import "qrc:/config-hub.js" as Config
import "qrc:/colors.js" as Colors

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
            verify(screen("background").visible)
            mouseClick(button("updaterAvailable", "laterButton"))
            compare(canceled.count, 1)
            compare(checker.hubUpdaterScreens, null)
        }

        // Nothing of the overlay shows while another kind of screen is in front.
        function test_windowCondition() {
            win.uiScreen = "ConnectionErrorScreen"
            announce(false)
            verify(!screen("updaterAvailable").visible)
            verify(!screen("background").visible)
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

        // Each screen by the state that shows it, with its texts and its buttons.
        function screenRows() {
            return [
                { tag: "available", forced: false, state: "showUpdate", screen: "updaterAvailable",
                  texts: ["availableHeader", "availableBody"], buttons: ["laterButton", "downloadButton"] },
                { tag: "required", forced: true, state: "showUpdate", screen: "updaterRequired",
                  texts: ["requiredHeader", "requiredBody"], buttons: ["downloadButton"] },
                { tag: "downloading", forced: false, state: "updating", screen: "updaterDownloading",
                  texts: ["downloadingMessage", "percentage", "spinner"], buttons: ["cancelButton"] },
                { tag: "ready", forced: false, state: "updated", screen: "updaterReady",
                  texts: ["readyMessage"], buttons: ["installButton"] },
                { tag: "error", forced: false, state: "error", screen: "updaterError",
                  texts: ["errorHeader", "errorBody"], buttons: ["cancelButton", "retryButton"] }
            ]
        }

        function showScreen(data) {
            announce(data.forced)
            screens().updateState = data.state
            verify(screen(data.screen).visible, data.screen)
            waitForItemPolished(screens())
        }

        // The rectangle an item draws on, in the window: a text's lines where its alignment puts them.
        function drawnRect(item) {
            var x = 0, y = 0, w = item.width, h = item.height
            if (item.contentHeight !== undefined && item.horizontalAlignment !== undefined) {
                w = item.contentWidth
                h = item.contentHeight
                x = item.horizontalAlignment === Text.AlignHCenter ? (item.width - w) / 2
                    : item.horizontalAlignment === Text.AlignRight ? item.width - w : 0
                y = item.verticalAlignment === Text.AlignVCenter ? (item.height - h) / 2
                    : item.verticalAlignment === Text.AlignBottom ? item.height - h : 0
            }
            var origin = item.mapToItem(win.contentItem, x, y)
            return { name: item.objectName, x: origin.x, y: origin.y, width: w, height: h }
        }

        function intersect(a, b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
        }

        // Pixels of the rectangle (in the window) whose colour is not the given one.
        function pixelsOtherThan(image, rect, color) {
            var other = 0
            for (var y = Math.ceil(rect.y); y < Math.floor(rect.y + rect.height); ++y)
                for (var x = Math.ceil(rect.x); x < Math.floor(rect.x + rect.width); ++x)
                    if (!Qt.colorEqual(image.pixel(x, y), color))
                        ++other
            return other
        }

        function test_overlayCovers_data() { return screenRows() }

        // The splash, its logo and its turning spinner are behind the overlay: none of it shows
        // through any of the five screens.
        function test_overlayCovers(data) {
            var splash = win.hubLoginComponent.hubLogin
            verify(splash !== null && splash.visible && splash.spinning)
            var spinner = drawnRect(splash.spinner)
            waitForRendering(win.contentItem, 2000)
            verify(pixelsOtherThan(grabImage(win.contentItem), spinner, Colors.viewBackgroundPrimaryColor) > 0,
                   "the spinner shows without the overlay")

            showScreen(data)
            waitForRendering(win.contentItem, 2000)
            compare(pixelsOtherThan(grabImage(win.contentItem), spinner, Colors.viewBackgroundPrimaryColor), 0,
                    "pixels of the spinner show through")
            var background = screen("background")
            verify(background.visible)
            compare(background.opacity * background.color.a, 1)
            compare(drawnRect(background), { name: "background", x: 0, y: 0, width: win.contentItem.width, height: win.contentItem.height })
            verify(screens().z > splash.z)
        }

        function test_textsAndButtonsApart_data() { return screenRows() }

        // No text, spinner or button of a screen lies on another.
        function test_textsAndButtonsApart(data) {
            showScreen(data)
            var parts = data.texts.concat(data.buttons).map(function (name) {
                var item = findChild(screen(data.screen), name)
                verify(item !== null && item.visible, name)
                return drawnRect(item)
            })
            for (var i = 0; i < parts.length; ++i) {
                verify(parts[i].height > 0 && parts[i].width > 0, parts[i].name)
                for (var j = i + 1; j < parts.length; ++j)
                    verify(!intersect(parts[i], parts[j]), data.tag + ": " + JSON.stringify(parts[i]) + " and " + JSON.stringify(parts[j]))
            }
        }

        function test_shippedFont_data() { return screenRows() }

        // Every text asks for a family whose font files the build makes, and gets it.
        function test_shippedFont(data) {
            var shipped = []
            ;[Config.customFonts.montserratLightFontFile, Config.customFonts.montserratRegularFontFile,
              Config.customFonts.montserratSemiBoldFontFile].forEach(function (url) {
                shipped = shipped.concat(testSupport.fontFamilies(url))
            })
            showScreen(data)
            data.texts.filter(function (name) { return name !== "spinner" }).forEach(function (name) {
                var text = findChild(screen(data.screen), name)
                verify(shipped.indexOf(text.font.family) >= 0, name + " asks for " + text.font.family)
                compare(text.fontInfo.family, text.font.family, name)
            })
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
