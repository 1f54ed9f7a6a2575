import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"

// Pictures at 1920 x 1080 of every state of the call screens and of the audio and video
// settings, for a person to look at, under the build's test-screenshots folder. The fake video
// items name the sink each area shows.
Rectangle {
    id: root
    width: 1920
    height: 1080
    color: "#262a3b"

    FakeCallHosts { id: hosts }
    FakeCallBridge { id: bridge }
    QtObject {
        id: recentsControl
        function deleteEntry(index) {}
    }

    // The whiteboard under the floating call window.
    Rectangle {
        id: workspaceView
        anchors.fill: parent
        visible: hosts.board.inWorkspace
        color: "#f4f4f4"
        Text { x: 200; y: 200; text: "Whiteboard"; font.pixelSize: 48; color: "#2c2c38" }
    }

    UiTestCase {
        id: testCase
        name: "HubCallScreenshots"
        when: windowShown

        property string folder: testSupport.screenshotFolder
        property var made: []

        function initTestCase() {
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
            testSupport.setContextValue("hubConnectionManager", hosts.manager)
            testSupport.setContextValue("WEBRTC_CONNECTION", bridge)
            testSupport.setContextValue("MEDIA_CONTROL", hosts.media)
            testSupport.setContextValue("VOLUME_CONTROL", hosts.volume)
            testSupport.setContextValue("RECENTS_LIST_CONTROL", recentsControl)
        }

        function init() {
            var recents = []
            for (var i = 0; i < 5; ++i)
                recents.push({ hubName: ["Boardroom 2", "Lab", "Studio A", "Reception", "Design room"][i], hubId: "70000" + (i + 1) })
            testSupport.setContextValue("RECENTS_LIST_MODEL", recents)
            hosts.board.inWorkspace = false
            hosts.board.inCall = false
            hosts.board.waitingCall = false
            hosts.board.isCalling = false
            bridge.cameraEnabled = true
            bridge.micEnabled = true
        }

        function cleanup() {
            for (var i = 0; i < made.length; ++i)
                if (made[i])
                    made[i].destroy()
            made = []
            wait(50)
        }

        function create(url, properties) {
            var component = Qt.createComponent(url)
            compare(component.status, Component.Ready, component.errorString())
            var object = component.createObject(root, properties || {})
            verify(object !== null, url)
            made.push(object)
            return object
        }

        function shoot(name) {
            wait(300)
            waitForRendering(root, 3000)
            var image = grabImage(root)
            compare(image.width, 1920)
            compare(image.height, 1080)
            var path = folder + "/" + name + ".png"
            image.save(path)
            verify(testSupport.resourceExists(path), path)
            testSupport.announce("Screenshot: " + path)
        }

        function test_startCall() {
            var screen = create("qrc:/HubStartVideoCall.qml", { boardHost: hosts.board })
            bridge.videoDevices(["Camera 1"])
            shoot("call-1-start")
            screen.field.value = "765432"
            shoot("call-2-start-typed")
            screen.field.value = "1234567"
            screen.field.errorText = "This is your Hub ID. You cannot call your own Hub."
            shoot("call-3-start-own-id")
            screen.field.errorText = ""
            screen.field.value = "765432"
            screen._call()
            shoot("call-4-start-looking-up")
            hosts.manager.callHubIdConnected("765432", "<b>Boardroom</b> 2")
            shoot("call-5-calling")
            bridge.videoDevices([])
            shoot("call-6-start-no-camera")
        }

        function test_incoming() {
            var prompt = create("qrc:/HubIncomingCall.qml", { hubName: "A meeting room with a long name", hubId: "765432" })
            tryCompare(prompt, "opacity", 1)
            shoot("call-7-incoming")
            bridge.videoDevices([])
            shoot("call-8-incoming-no-camera")
        }

        function test_callView() {
            var view = create("qrc:/qml-hub-board/HubBoardCallView.qml", { boardHost: hosts.board })
            view.anchors.fill = root
            shoot("call-9-view")
            view.state = "toogle"
            shoot("call-10-view-swapped")
            view.state = "initial"
            hosts.manager.callCameraChanged("765432", false)
            shoot("call-11-view-other-camera-off")
            hosts.manager.callCameraChanged("765432", true)
            bridge.cameraEnabled = false
            bridge.micEnabled = false
            shoot("call-12-view-own-camera-and-mic-off")
        }

        function test_callWindow() {
            hosts.board.inWorkspace = true
            var host = create("qrc:/qml-hub-board/HubBoardCall.qml", { boardHost: hosts.board })
            hosts.board.isCalling = true
            hosts.board.waitingCall = true
            host.startVideoCall.field.value = "765432"
            host.startVideoCall._call()
            hosts.manager.callHubIdConnected("765432", "Boardroom 2")
            shoot("call-13-window-calling")
            hosts.manager.callConnected("765432")
            hosts.board.waitingCall = false
            hosts.board.inCall = true
            shoot("call-14-window-in-call")
            host.callWindow.width = 808
            host.callWindow.height = 628
            host.callWindow.x = 1920 - 808 - 15
            host.callWindow.y = 1080 - 628 - 63
            shoot("call-15-window-largest")
            host.callWindow.maximized()
            shoot("call-16-maximized")
        }

        function test_mediaSettings() {
            root.color = "white"
            bridge.resolutions = { "Camera 1": ["360p", "720p"], "Camera 2": ["480p", "720p", "1080p"] }
            bridge.currentResolutions = { "Camera 1": "360p", "Camera 2": "720p" }
            var page = create("qrc:/qml-hub-manage/HubManageMedia.qml", { x: 518, y: 330 })
            bridge.recordingAudioDevices(["Mic 0", "Mic A"])
            bridge.playoutAudioDevices(["Speaker B"])
            bridge.videoDevices(["Camera 1", "Camera 2"])
            shoot("call-17-settings-media")
            bridge.videoDevices([])
            shoot("call-18-settings-media-no-camera")
            root.color = "#262a3b"
        }
    }
}
