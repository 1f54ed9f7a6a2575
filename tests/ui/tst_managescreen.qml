import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/qml-hub-manage"

// The settings screen: which pages can be used where, Save only when the shown page changed
// something, the hub name's tidying, the proxy's save and check, the update banner, and the
// preview camera, which the screen stops however it goes unless it found it running or a call
// needs it.
Item {
    id: root
    width: 1920
    height: 1080

    // What the screen asks of the main window.
    Item {
        id: mainWindow
        property var statusValues: ({ CALL_STATUS_CONNECTED: 4, WORKSPACE_STATUS_OPEN: 5 })
        property string uiScreen: "HomeScreen"
        property bool proxyErrorCatched: false
        property string updateVersionAvailable: ""
        property Item viewContainer: root
        property Item contentItem: root
        property Item connectionErrorWindow: root
        property var manageWindow: null
        property var hubBottomBarComponent: null
        property var hubBoardComponent: null
        property var hubHomeScreenComponent: null
        property int restarts: 0
        function restartConnectionProcessByProxyConfiguration() { restarts++ }
        function dp(value) { return value }
    }

    QtObject {
        id: proxyControl
        property int type: 0
        property string user: ""
        property string ip: ""
        property string password: ""
        property string port: ""
        property string pac: ""
        property int applied: 0
        signal proxyError(string error)
        signal proxyConfiguredOk()
        function applySettings() { applied++; return 0 }
    }

    QtObject {
        id: proxyHelper
        readonly property var proxyTypeList: ["None", "HTTP", "SOCKS5", "System", "PAC"]
        function getProxyType(name) { return Math.max(0, proxyTypeList.indexOf(name)) }
        function getProxyString(type) { return proxyTypeList[type] || "None" }
    }

    UiTestCase {
        name: "ManageScreen"
        when: windowShown

        property var screen: null

        function init() {
            testSupport.setContextValue("PROXY_CONTROL", proxyControl)
            testSupport.setContextValue("PROXY_HELPER", proxyHelper)
            proxyControl.type = 0
            proxyControl.ip = ""
            proxyControl.port = ""
            proxyControl.applied = 0
            mainWindow.uiScreen = "HomeScreen"
            mainWindow.proxyErrorCatched = false
            mainWindow.updateVersionAvailable = ""
            mainWindow.restarts = 0
            hubConnectionManager.workspaceStatus = -1
            hubConnectionManager.callStatus = -1
            hubServiceManager.hubName = "Boardroom 3"
        }

        function cleanup() {
            hubConnectionManager.workspaceStatus = -1
        }

        function open() {
            screen = createTemporaryObject(screenComponent, root)
            verify(screen)
            return screen
        }

        function entry(name) { return findChild(screen, name) }

        function test_pageStates_data() {
            return [
                { tag: "home: information first", ui: "HomeScreen", workspace: -1, call: -1, state: "info", info: true, proxy: true },
                { tag: "connection error: proxy only", ui: "ConnectionErrorScreen", workspace: -1, call: -1, state: "proxy", info: false, proxy: true },
                { tag: "open workspace: no proxy", ui: "CommunicationScreen", workspace: 5, call: -1, state: "info", info: true, proxy: false },
                { tag: "connected call: no proxy", ui: "CommunicationScreen", workspace: -1, call: 4, state: "info", info: true, proxy: false }
            ]
        }

        function test_pageStates(data) {
            mainWindow.uiScreen = data.ui
            hubConnectionManager.workspaceStatus = data.workspace
            hubConnectionManager.callStatus = data.call
            open()
            compare(screen.state, data.state)
            compare(entry("infoEntry").enabled, data.info)
            compare(entry("audioVideoEntry").enabled, data.info)
            compare(entry("proxyEntry").enabled, data.proxy)
            compare(screen.infoPage.visible, data.state === "info")
            compare(screen.proxyPage.visible, data.state === "proxy")
            verify(!screen.saveButton.enabled, "nothing changed yet")
            compare(mainWindow.manageWindow, screen)
        }

        function test_saveOnlyWhenModified_data() {
            return [
                { tag: "a new name", typed: "Room 7", modified: true, shown: "Room 7" },
                { tag: "the same name", typed: "Boardroom 3", modified: false, shown: "Boardroom 3" },
                { tag: "blanks only", typed: "   ", modified: false, shown: "" },
                { tag: "two blanks become one", typed: "Room  7", modified: true, shown: "Room 7" },
                { tag: "the same name with blanks around", typed: " Boardroom 3 ", modified: false, shown: " Boardroom 3 " }
            ]
        }

        function test_saveOnlyWhenModified(data) {
            open()
            var field = screen.infoPage.nameField
            field.inputText = data.typed
            compare(field.inputText, data.shown)
            compare(screen.modified, data.modified)
            compare(screen.saveButton.enabled, data.modified)
            if (!data.modified)
                return
            mouseClick(screen.saveButton)
            compare(hubServiceManager.hubName, data.shown.trim())
            compare(callLog.lastArguments("hubConnectionManager.setXmppHubName"), [data.shown.trim()])
            verify(!screen.saveButton.enabled, "saved: nothing left to save")
        }

        function test_nameIsAtMost25Characters() {
            open()
            compare(screen.infoPage.nameField.textfield.maximumLength, 25)
        }

        function test_proxySaveAndCheck() {
            open()
            mouseClick(entry("proxyEntry"))
            compare(screen.state, "proxy")
            verify(!screen.saveButton.enabled)
            var page = screen.proxyPage
            verify(!findChild(page, "proxyHostField").enabled, "no proxy: no host")
            page.typeList.currentValue = "HTTP"
            compare(page.type, 1)
            verify(findChild(page, "proxyHostField").enabled)
            verify(!findChild(page, "proxyPacField").enabled)
            findChild(page, "proxyHostField").inputText = "proxy.test"
            findChild(page, "proxyPortField").inputText = "3128"
            verify(screen.saveButton.enabled)
            mouseClick(screen.saveButton)
            compare([proxyControl.type, proxyControl.ip, proxyControl.port], [1, "proxy.test", "3128"])
            compare(proxyControl.applied, 1)
            verify(mainWindow.proxyErrorCatched)
            verify(screen.checkingProxy)
            verify(findChild(screen, "proxyCheckCover").visible)

            proxyControl.proxyError("Bad proxy configuration")
            verify(!screen.checkingProxy)
            verify(screen.errorMessage)
            compare(screen.errorMessage.textValue, "Proxy Error: Bad proxy configuration")
            // One message at a time.
            var shown = screen.errorMessage
            proxyControl.proxyError("again")
            compare(screen.errorMessage, shown)
            shown.buttonClicked()
            shown.hide()
            tryVerify(function () { return screen.errorMessage === null })

            proxyControl.proxyConfiguredOk()
            compare(screen.errorMessage.textValue, "Proxy configured successfully")
            screen.errorMessage.buttonClicked()
            verify(!mainWindow.proxyErrorCatched)
            compare(mainWindow.restarts, 1)
        }

        function test_updateBanner_data() {
            return [
                { tag: "no update", version: "", ui: "HomeScreen", shown: false },
                { tag: "update known", version: "v2.0.0.1", ui: "HomeScreen", shown: true },
                { tag: "update known, on a board", version: "v2.0.0.1", ui: "CommunicationScreen", shown: false }
            ]
        }

        function test_updateBanner(data) {
            mainWindow.updateVersionAvailable = data.version
            mainWindow.uiScreen = data.ui
            open()
            compare(findChild(screen, "updateBanner").visible, data.shown)
        }

        // The audio and video page starts the preview camera and sits right of the page menu.
        // Leaving it stops the camera unless a call is placed from the home screen.
        function test_audioVideoPreview_data() {
            return [
                { tag: "camera off before", before: false, home: "initial", stopped: true },
                { tag: "call placed from the home screen", before: false, home: "call", stopped: false }
            ]
        }

        function test_audioVideoPreview(data) {
            WEBRTC_CONNECTION.localCameraStarted = data.before
            mainWindow.hubHomeScreenComponent = { screenState: data.home }
            open()
            callLog.clear()
            mouseClick(entry("audioVideoEntry"))
            compare(screen.state, "audioVideo")
            compare(callLog.count("webrtcConnection.startLocalCamera"), 1)
            verify(WEBRTC_CONNECTION.localCameraStarted)
            var page = screen.mediaPage
            verify(page.visible)
            var left = page.mapToItem(root, 0, 0).x
            var separator = entry("separator")
            verify(left > separator.x + separator.width, "right of the page menu: " + left)
            verify(left + page.width <= root.width)

            callLog.clear()
            mouseClick(entry("infoEntry"))
            compare(screen.state, "info")
            compare(WEBRTC_CONNECTION.localCameraStarted, !data.stopped)
            mainWindow.hubHomeScreenComponent = null
        }

        // The screen as its host treats it: Back and the automatic back destroy it. The camera
        // that the audio and video page started is stopped whichever way the page or the screen
        // goes; a camera that ran before the page showed (a call's), or that a call placed from
        // the home screen needs, runs on.
        function test_previewCameraWhenLeaving_data() {
            var rows = []
            var ways = ["another page", "Back", "lost service connection", "screen destroyed"]
            var situations = [
                { name: "camera off before", before: false, home: "initial", call: -1, workspace: -1, stopped: true },
                { name: "camera running before", before: true, home: "initial", call: -1, workspace: -1, stopped: false },
                { name: "call placed from the home screen", before: false, home: "call", call: -1, workspace: -1, stopped: false },
                { name: "call from a workspace", before: true, home: "initial", call: 4, workspace: 5, stopped: false },
                // The call view leaves the camera to the page it shows: the preview's own now.
                { name: "call from a workspace that ends meanwhile", before: true, home: "initial", call: 4, workspace: 5,
                  callEnds: true, stopped: true }
            ]
            for (var i = 0; i < situations.length; ++i) {
                for (var j = 0; j < ways.length; ++j) {
                    var row = Object.assign({}, situations[i])
                    row.tag = situations[i].name + ", " + ways[j]
                    row.way = ways[j]
                    rows.push(row)
                }
            }
            return rows
        }

        function test_previewCameraWhenLeaving(data) {
            WEBRTC_CONNECTION.localCameraStarted = data.before
            hubConnectionManager.callStatus = data.call
            hubConnectionManager.workspaceStatus = data.workspace
            mainWindow.hubHomeScreenComponent = { screenState: data.home }
            screen = createTemporaryObject(hostedScreenComponent, root)
            verify(screen)
            callLog.clear()
            mouseClick(entry("audioVideoEntry"))
            compare(screen.state, "audioVideo")
            compare(callLog.count("webrtcConnection.startLocalCamera"), 1)
            verify(WEBRTC_CONNECTION.localCameraStarted)
            if (data.callEnds)
                hubConnectionManager.callStatus = -1

            if (data.way === "another page")
                mouseClick(entry("infoEntry"))
            else if (data.way === "Back")
                mouseClick(screen.backButton)
            else if (data.way === "lost service connection")
                hubConnectionManager.servicesConnectionError()
            else
                screen.destroy()
            if (data.way !== "another page")
                tryVerify(function () { return screen === null }, 5000, "the screen is gone")
            compare(WEBRTC_CONNECTION.localCameraStarted, !data.stopped)
            compare(callLog.count("webrtcConnection.stopLocalCamera"), data.stopped ? 1 : 0)

            // Going on from another page: the screen has nothing left to stop.
            if (data.way === "another page") {
                screen.destroy()
                tryVerify(function () { return screen === null }, 5000, "the screen is gone")
                compare(callLog.count("webrtcConnection.stopLocalCamera"), data.stopped ? 1 : 0)
                compare(WEBRTC_CONNECTION.localCameraStarted, !data.stopped)
            }
            mainWindow.hubHomeScreenComponent = null
            WEBRTC_CONNECTION.localCameraStarted = false
        }

        // The page never shown: the screen leaves the camera alone, running or not.
        function test_cameraUntouchedWithoutThePage_data() {
            return [{ tag: "camera off", before: false }, { tag: "camera running", before: true }]
        }

        function test_cameraUntouchedWithoutThePage(data) {
            WEBRTC_CONNECTION.localCameraStarted = data.before
            screen = createTemporaryObject(hostedScreenComponent, root)
            callLog.clear()
            mouseClick(screen.backButton)
            tryVerify(function () { return screen === null }, 5000, "the screen is gone")
            compare(callLog.count("webrtcConnection.startLocalCamera"), 0)
            compare(callLog.count("webrtcConnection.stopLocalCamera"), 0)
            compare(WEBRTC_CONNECTION.localCameraStarted, data.before)
            WEBRTC_CONNECTION.localCameraStarted = false
        }

        function test_backAndLostConnection() {
            open()
            var back = signalSpyFor(screen, "backButtonClicked")
            mouseClick(screen.backButton)
            compare(back.count, 1)
            hubConnectionManager.servicesConnectionError()
            compare(back.count, 2)
        }
    }

    Component {
        id: screenComponent
        HubManageScreen {}
    }

    // The main window's host as it treats the screen: Back (pressed or automatic) destroys it.
    Component {
        id: hostedScreenComponent
        HubManageScreen {
            id: hosted
            onBackButtonClicked: hosted.destroy()
        }
    }
}
