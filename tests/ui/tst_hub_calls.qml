import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// The call screens and the audio and video settings over fakes of the call bridge, the hub
// controller, the media settings and the board host, driven by synthesised touch.
Item {
    id: root
    width: 1920
    height: 1080

    FakeCallHosts { id: hosts }
    FakeCallBridge { id: bridge }

    QtObject {
        id: recentsControl
        function deleteEntry(index) { callLog.record("recents.deleteEntry", [index]) }
    }

    UiTestCase {
        id: testCase
        name: "HubCalls"
        when: windowShown

        readonly property string markupName: "<img src=\"file:///etc/x.png\"><b>Board</b>room"

        function initTestCase() {
            testSupport.setContextValue("hubConnectionManager", hosts.manager)
            testSupport.setContextValue("WEBRTC_CONNECTION", bridge)
            testSupport.setContextValue("MEDIA_CONTROL", hosts.media)
            testSupport.setContextValue("VOLUME_CONTROL", hosts.volume)
            testSupport.setContextValue("RECENTS_LIST_CONTROL", recentsControl)
            testSupport.setContextValue("RECENTS_LIST_MODEL", [])
        }

        function init() {
            callLog.clear()
            hosts.manager.callStatus = -1
            hosts.manager.joinhubidOtherpeer = ""
            hosts.board.inWorkspace = false
            hosts.board.inCall = false
            hosts.board.waitingCall = false
            hosts.board.isCalling = false
            hosts.board.showErrorMessage = false
            hosts.board.boardScreenState = "initial"
            hosts.media.audioInput = "Mic A"
            hosts.media.audioOutput = "Speaker B"
            hosts.media.videoInput = "Camera 2"
            hosts.media.videoResolution = "720p"
            hosts.volume.alertVolume = 40
            bridge.cameraEnabled = true
            bridge.micEnabled = true
            bridge.localCameraStarted = false
        }

        function create(url, properties, parentItem) {
            var component = Qt.createComponent(url)
            compare(component.status, Component.Ready, component.errorString())
            var object = createTemporaryObject(component, parentItem || root, properties || {})
            verify(object !== null, url)
            return object
        }

        function find(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function tap(item) {
            var point = item.mapToItem(root, item.width / 2, item.height / 2)
            var touch = touchEvent(root)
            touch.press(0, root, point.x, point.y).commit()
            touch.release(0, root, point.x, point.y).commit()
        }

        function typeInto(field, text) {
            tap(field.input)
            tryVerify(function () { return field.input.activeFocus })
            field.input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        // One move from x, y by dx, dy: a handle sees the whole step at once.
        function dragBy(x, y, dx, dy) {
            mousePress(root, x, y)
            mouseMove(root, x + dx, y + dy)
            mouseRelease(root, x + dx, y + dy)
        }

        function startScreen() {
            return create("qrc:/HubStartVideoCall.qml", { boardHost: hosts.board })
        }

        // ------------------------------------------------------------ start-call screen

        // Texts; the stored devices go to the bridge at once; digits only, six at least; Return
        // calls; the call applies the devices again, calls, starts the timer.
        function test_startCall() {
            var screen = startScreen()
            compare(find(screen, "title").text, Strings.LABEL_START_VIDEO_CALL)
            compare(find(screen, "backButton").textValue, "< " + Strings.BUTTON_BACK)
            compare(screen.field.placeholderText, Strings.PLACEHOLDER_ENTER_HUB_ID_CALL)
            compare(screen.field.labelText, Strings.TEXTFIELD_HUB_ID)
            compare(callLog.lastArguments("webrtcConnection.changeRecordingAudioDevice"), ["Mic A"])
            compare(callLog.lastArguments("webrtcConnection.changePlayoutAudioDevice"), ["Speaker B"])
            compare(callLog.lastArguments("webrtcConnection.changeVideoDevice"), ["Camera 2"])
            compare(callLog.lastArguments("webrtcConnection.changeVideoResolution"), ["Camera 2", "720p"])
            compare(screen.numVideoDevices, -1)

            var button = find(screen, "callButton")
            compare(button.textValue, Strings.BUTTON_CALL_HUB)
            typeInto(screen.field, "12a3b45")
            compare(screen.field.value, "12345", "letters cannot be typed")
            verify(!button.enabled, "five digits are not enough")
            keyClick("6")
            verify(button.enabled)
            callLog.clear()
            keyClick(Qt.Key_Return)
            compare(callLog.lastArguments("hubConnectionManager.callToHub"), ["123456"])
            compare(callLog.count("webrtcConnection.refreshVideoDevices"), 1)
            compare(callLog.count("webrtcConnection.changeVideoDevice"), 1)
            verify(screen.callTimer.running)
            compare(screen.callTimer.interval, 20000)
            // The board host is told of the call with or without an open workspace.
            verify(!hosts.board.inWorkspace)
            compare(hosts.board.boardScreenState, "calling")
            verify(button.spinning)
            verify(!button.enabled, "no second call while the first is looked up")
        }

        // The own id: the field says so and nothing is sent.
        function test_ownHubId() {
            var screen = startScreen()
            typeInto(screen.field, "1234567")
            tap(find(screen, "callButton"))
            compare(screen.field.errorText, Strings.TEXT_CALL_OWN_HUB_ID)
            compare(callLog.count("hubConnectionManager.callToHub"), 0)
            verify(!screen.callTimer.running)
        }

        // Unanswered look-up after 20 s: the time-out message, closeCall(false) (the preview stays)
        // and back to idle. The ringing hub: its name as plain text, the timer stopped.
        function test_timeout() {
            hosts.board.inWorkspace = true
            var screen = startScreen()
            typeInto(screen.field, "765432")
            tap(find(screen, "callButton"))
            compare(hosts.board.boardScreenState, "calling")
            screen.callTimer.advance(19999)
            compare(callLog.count("hubConnectionManager.closeCall"), 0)
            screen.callTimer.advance(1)
            compare(callLog.lastArguments("board.showMessage"), [Strings.TEXT_CALL_TIMEOUT, true])
            compare(callLog.lastArguments("hubConnectionManager.closeCall"), [false])
            verify(!screen.isConnecting)
            verify(!find(screen, "callButton").spinning)

            tap(find(screen, "callButton"))
            hosts.manager.callHubIdConnected("765432", markupName)
            verify(!screen.callTimer.running)
            verify(screen.isConnecting)
            var name = find(screen, "callingHubName")
            verify(name.visible)
            compare(name.text, markupName)
            compare(name.textFormat, Text.PlainText)
            compare(find(screen, "callingHubId").text, Strings.LABEL_HUB_ID + ": 765432")
            compare(find(screen, "callingText").text, Strings.LABEL_CALLING)
            verify(find(screen, "callButtonsPanel").visible)
            verify(!find(screen, "callButton").visible)
        }

        // Each refusal with its text; the screen returns to idle and the board leaves "calling".
        function test_refusals_data() {
            return [
                { tag: "busy", code: 1, text: Strings.TEXT_HUB_BUSY.arg("765432"), timeout: true },
                { tag: "cannot answer", code: 2, text: Strings.TEXT_HUB_CANNOT_ANSWER, timeout: true },
                { tag: "ended", code: 0, text: Strings.TEXT_HUB_FINISHED_CALL.arg("765432"), timeout: true },
            ]
        }

        function test_refusals(data) {
            hosts.board.inWorkspace = true
            var screen = startScreen()
            typeInto(screen.field, "765432")
            tap(find(screen, "callButton"))
            hosts.manager.callHubIdConnected("765432", "Lab")
            hosts.manager.callRefused("765432", data.code)
            compare(callLog.lastArguments("board.showMessage"), [data.text, data.timeout])
            verify(!screen.isConnecting)
            compare(screen.field.value, "")
            compare(hosts.board.boardScreenState, "initial")
            verify(!screen.callTimer.running)
        }

        // Look-up errors: a message with a button, the button stops spinning, the field stays.
        function test_lookupErrors_data() {
            return [
                { tag: "same as user", signal: "callHubIdSameAsUser", text: Strings.TEXT_CALL_OWN_HUB_ID },
                { tag: "does not exist", signal: "callHubIdNotExist", text: Strings.TEXT_CALL_HUB_NOT_EXIST },
                { tag: "disconnected", signal: "callHubIdDisconnected", text: Strings.TEXT_CALL_HUB_DISCONNECTED },
            ]
        }

        function test_lookupErrors(data) {
            var screen = startScreen()
            typeInto(screen.field, "765432")
            tap(find(screen, "callButton"))
            hosts.manager[data.signal]("765432", "Lab")
            compare(callLog.lastArguments("board.showMessage"), [data.text, false])
            verify(!find(screen, "callButton").spinning)
            verify(find(screen, "callButton").enabled)
            verify(!screen.callTimer.running)
        }

        // A call that fails while the hub is looked up (its request could not be sent): the
        // button stops spinning and no time-out follows later.
        function test_callErrorWhileLookingUp() {
            var screen = startScreen()
            typeInto(screen.field, "765432")
            tap(find(screen, "callButton"))
            verify(find(screen, "callButton").spinning)
            var messages = callLog.count("board.showMessage")
            hosts.manager.callError("765432", 0)
            verify(!screen.callTimer.running)
            verify(!screen.isConnecting)
            verify(!find(screen, "callButton").spinning)
            screen.callTimer.advance(30000)
            compare(callLog.count("board.showMessage"), messages)
            compare(callLog.count("hubConnectionManager.closeCall"), 0)
        }

        // Hang-up while ringing; an accepted call is handed to the host.
        function test_hangUpAndEstablish() {
            var screen = startScreen()
            var back = signalSpyFor(screen, "backButtonClicked")
            var established = signalSpyFor(screen, "callEstablished")
            typeInto(screen.field, "765432")
            tap(find(screen, "callButton"))
            hosts.manager.callHubIdConnected("765432", "Lab")
            tap(find(screen, "hangButton"))
            compare(callLog.lastArguments("hubConnectionManager.closeCall"), [true])
            verify(callLog.count("webrtcConnection.stopLocalCamera") >= 1)
            compare(back.count, 1)
            verify(!screen.isConnecting)

            typeInto(screen.field, "765432")
            tap(find(screen, "callButton"))
            hosts.manager.callHubIdConnected("765432", "Lab")
            hosts.manager.callConnected("765432")
            compare(established.count, 1)
            compare(established.signalArguments[0][0], "765432")
            compare(established.signalArguments[0][1], "Lab")
            verify(!screen.callTimer.running)
        }

        // No-camera layers: hidden until the list arrives, shown for an empty one; OK goes back
        // (start screen) or refuses the call (incoming prompt).
        function test_noCameraLayers() {
            var screen = startScreen()
            var layer = find(screen, "noCameraLayer")
            verify(!layer.visible, "hidden before the list arrives")
            bridge.videoDevices(["Camera 1"])
            verify(!layer.visible)
            verify(screen.istherecamera)
            bridge.videoDevices([])
            verify(layer.visible)
            verify(!screen.istherecamera)
            compare(find(layer, "noCameraText").text, Strings.LABEL_MUST_HAVE_CAMERA)
            var back = signalSpyFor(screen, "backButtonClicked")
            tap(find(layer, "noCameraOkButton"))
            compare(back.count, 1)

            var prompt = create("qrc:/HubIncomingCall.qml", { hubName: markupName, hubId: "765432" })
            compare(callLog.count("webrtcConnection.refreshVideoDevices"), 2)
            var promptLayer = find(prompt, "noCameraLayer")
            verify(!promptLayer.visible)
            var box = find(prompt, "requestBox")
            compare(find(box, "requestHubName").text, markupName)
            compare(find(box, "requestHubName").textFormat, Text.PlainText)
            compare(find(box, "requestText").text, Strings.TEXT_INCOMING_VIDEO_CALL)
            bridge.videoDevices([])
            verify(promptLayer.visible)
            compare(find(promptLayer, "noCameraText").text, Strings.LABEL_MUST_HAVE_CAMERA_ANSWER)
            tryVerify(function () { return prompt.enabled && prompt.opacity === 1 })
            var refused = signalSpyFor(prompt, "rejectedCallNoCamera")
            var accepted = signalSpyFor(prompt, "acceptedCall")
            var hidden = signalSpyFor(prompt, "hidden")
            tap(find(box, "acceptButton"))
            compare(accepted.count, 0, "the layer covers the answer button")
            tap(find(promptLayer, "noCameraOkButton"))
            compare(refused.count, 1)
            hidden.wait(2000)
            verify(!prompt.enabled)
        }

        function test_incomingAnswer() {
            var prompt = create("qrc:/HubIncomingCall.qml", { hubName: "Lab", hubId: "765432" })
            bridge.videoDevices(["Camera 1"])
            tryVerify(function () { return prompt.opacity === 1 })
            var accepted = signalSpyFor(prompt, "acceptedCall")
            var hidden = signalSpyFor(prompt, "hidden")
            tap(find(prompt, "acceptButton"))
            compare(accepted.count, 1)
            hidden.wait(2000)
        }

        // ------------------------------------------------------------ call window

        // Dragged by touch and kept inside; edges resize only within the limits; corners clamp.
        function test_callWindowLimits() {
            var window = create("qrc:/qml-hub-board/HubBoardCallContainer.qml")
            compare([window.width, window.height], [420, 300])
            compare([window.x, window.y], [1920 - 420 - 15, 1080 - 300 - 63])

            var drag = find(window, "dragArea")
            var start = window.mapToItem(root, 200, 150)
            dragBy(start.x, start.y, -5000, -5000)
            compare([window.x, window.y], [0, 0])
            dragBy(200, 150, 5000, 5000)
            compare([window.x, window.y], [1920 - 420, 1080 - 300])
            dragBy(window.x + 200, window.y + 150, -800, -500)
            var x0 = window.x, y0 = window.y

            var right = find(window, "resize_right")
            var p = right.mapToItem(root, 10, right.height / 2)
            dragBy(p.x, p.y, 100, 0)
            compare(window.width, 520)
            p = right.mapToItem(root, 10, right.height / 2)
            dragBy(p.x, p.y, 400, 0)
            compare(window.width, 520, "an edge past the limit keeps the old size")
            var left = find(window, "resize_left")
            p = left.mapToItem(root, 10, left.height / 2)
            dragBy(p.x, p.y, 50, 0)
            compare(window.width, 470)
            compare(window.x, x0 + 50, "the left edge moves the origin")
            var top = find(window, "resize_top")
            p = top.mapToItem(root, top.width / 2, 10)
            dragBy(p.x, p.y, 0, -100)
            compare(window.height, 400)
            compare(window.y, y0 - 100)

            var corner = find(window, "resize_topLeft")
            var x1 = window.x, y1 = window.y
            p = corner.mapToItem(root, 10, 10)
            dragBy(p.x, p.y, 200, 200)
            compare([window.width, window.height], [420, 300], "a corner clamps to the minimum")
            compare([window.x, window.y], [x1, y1], "a clamped corner leaves the origin")
            corner = find(window, "resize_bottomRight")
            p = corner.mapToItem(root, 10, 10)
            dragBy(p.x, p.y, 900, 900)
            compare([window.width, window.height], [808, 628])

            // Expand and minimise only during a connected call.
            var maximized = signalSpyFor(window, "maximized")
            var minimized = signalSpyFor(window, "minimized")
            tap(find(window, "expandButton"))
            tap(find(window, "minimiseButton"))
            compare(maximized.count + minimized.count, 0)
            compare(find(window, "expandButton").opacity, 0.3)
            window.inCall = true
            tap(find(window, "expandButton"))
            tap(find(window, "minimiseButton"))
            compare([maximized.count, minimized.count], [1, 1])
        }

        // ------------------------------------------------------------ call view

        // Arrangement: a press swaps and is remembered; the other camera off moves the own one to
        // the full area, back on restores the chosen one. End messages escape the hub id.
        function test_callView() {
            var view = create("qrc:/qml-hub-board/HubBoardCallView.qml", { boardHost: hosts.board })
            compare(view.state, "initial")
            compare(find(view, "fullVideo").source, bridge.videoSource)
            compare(find(view, "smallVideo").source, bridge.localLittleCameraSink)
            tap(find(view, "smallArea"))
            compare(view.state, "toogle")
            compare(view.clickState, "toogle")
            compare(find(view, "fullVideo").source, bridge.localLittleCameraSink)
            tap(find(view, "smallArea"))
            compare(view.clickState, "initial")

            hosts.manager.callCameraChanged("765432", false)
            compare(view.state, "toogle")
            verify(!find(view, "smallArea").visible)
            hosts.manager.callCameraChanged("765432", true)
            compare(view.state, "initial")
            bridge.cameraEnabled = false
            compare(view.state, "initial")
            verify(find(view, "fullArea").visible)
            verify(!find(view, "smallArea").visible)
            bridge.cameraEnabled = true

            tap(find(view, "micButton"))
            compare(callLog.count("webrtcConnection.toogleMic"), 1)
            tap(find(view, "cameraButton"))
            compare(callLog.count("hubConnectionManager.toogleCamera"), 1)

            var finished = signalSpyFor(view, "callFinished")
            hosts.manager.callClosed("<i>7</i>")
            compare(callLog.lastArguments("board.showMessage"),
                    [Strings.TEXT_CALL_FINISHED_BY.arg("&lt;i&gt;7&lt;/i&gt;"), true])
            compare(finished.count, 1)
            compare(callLog.count("webrtcConnection.stopLocalCamera"), 1)
            hosts.manager.callError("765432", 3)
            compare(callLog.lastArguments("board.showMessage"), [Strings.TEXT_CALL_CONNECTION_ERROR, true])

            hosts.board.inWorkspace = true
            tap(find(view, "hangButton"))
            compare(callLog.lastArguments("hubConnectionManager.closeCall"), [true])
            compare(callLog.lastArguments("board.setBottomBarWorkspaceState"), [true])
            compare(finished.count, 3)
        }

        // ------------------------------------------------------------ call host

        // Preparing a call starts the preview with the stored devices; over a workspace the call
        // lives in the window; a connected call shows the view; its end is passed on.
        function test_callHost() {
            hosts.board.inWorkspace = true
            var host = create("qrc:/qml-hub-board/HubBoardCall.qml", { boardHost: hosts.board })
            verify(!host.visible)
            bridge.cameraEnabled = false
            hosts.manager.joinhubidOtherpeer = "7654321"
            hosts.board.isCalling = true
            verify(host.visible)
            compare(host.startVideoCall.field.value, "7654321", "the workspace's other hub is offered")
            verify(bridge.cameraEnabled)
            compare(callLog.count("webrtcConnection.startLocalCamera"), 1)
            verify(host.startVideoCall.visible)
            verify(!host.startVideoCall.inWindow, "no window before the call is placed")
            hosts.board.waitingCall = true
            verify(host.callWindow.visible)
            verify(host.startVideoCall.inWindow)
            hosts.manager.callHubIdConnected("765432", "Lab")
            hosts.manager.callConnected("765432")
            compare(hosts.board.isCalling, false)
            hosts.board.waitingCall = false
            hosts.board.inCall = true
            verify(host.callView !== null)
            verify(host.callView.inWindow)
            host.callWindow.maximized()
            verify(host.maximized)
            verify(!host.callView.inWindow)
            verify(find(host, "restorePanel").visible)
            tap(find(host, "restorePanel"))
            verify(!host.maximized)
            var finished = signalSpyFor(host, "callFinished")
            tap(find(host.callView, "hangButton"))
            compare(finished.count, 1)
        }

        // A call that ends while minimized or maximized: the next call comes in its window, and
        // nothing offers the ended one back.
        function test_callEndsWhileMinimizedOrMaximized_data() {
            return [ { tag: "minimized", signal: "minimized" }, { tag: "maximized", signal: "maximized" } ]
        }

        function test_callEndsWhileMinimizedOrMaximized(data) {
            hosts.board.inWorkspace = true
            var host = create("qrc:/qml-hub-board/HubBoardCall.qml", { boardHost: hosts.board })
            hosts.board.inCall = true
            host.callWindow[data.signal]()
            verify(host[data.signal])
            verify(!host.windowPresent)
            hosts.board.inCall = false
            verify(!host.minimized, "no longer minimized")
            verify(!host.maximized, "no longer maximized")
            hosts.board.waitingCall = true
            verify(host.windowPresent, "the next call comes in its window")
        }

        // ------------------------------------------------------------ media settings

        // The lists take the devices and the stored choices; a camera change shows its
        // resolutions and switches the preview; modified follows the values; a failed change
        // shows what the layer uses.
        function test_mediaPage() {
            bridge.resolutions = { "Camera 1": ["360p", "720p"], "Camera 2": ["480p", "720p", "1080p"] }
            bridge.currentResolutions = { "Camera 1": "360p", "Camera 2": "720p" }
            var page = create("qrc:/qml-hub-manage/HubManageMedia.qml")
            bridge.recordingAudioDevices(["Mic 0", "Mic A"])
            bridge.playoutAudioDevices(["Speaker B"])
            bridge.videoDevices(["Camera 1", "Camera 2"])
            compare(find(page, "micList").currentValue, "Mic A")
            compare(find(page, "cameraList").currentValue, "Camera 2")
            compare(find(page, "resolutionList").model, ["480p", "720p", "1080p"])
            compare(find(page, "resolutionList").currentValue, "720p")
            verify(!page.modified)
            compare(find(page, "ringerSlider").value, 40)

            callLog.clear()
            find(page, "cameraList").currentValue = "Camera 1"
            compare(page.videoInput, "Camera 1")
            compare(callLog.lastArguments("webrtcConnection.changeVideoDevice"), ["Camera 1"])
            compare(find(page, "resolutionList").model, ["360p", "720p"])
            verify(page.modified)
            find(page, "resolutionList").currentValue = "720p"
            compare(callLog.lastArguments("webrtcConnection.changeVideoResolution"), ["Camera 1", "720p"])
            bridge.videoChangeFailed("Camera 1", "720p")
            compare(find(page, "resolutionList").currentValue, "360p")
            compare(hosts.media.videoInput, "Camera 2", "nothing stored before the save")

            find(page, "cameraList").currentValue = "Camera 2"
            find(page, "resolutionList").currentValue = "720p"
            verify(!page.modified)
            var slider = find(page, "ringerSlider")
            var handle = slider.mapToItem(root, slider.leftPadding + slider.availableWidth * 0.4, slider.height / 2)
            mouseDrag(root, handle.x, handle.y, slider.availableWidth * 0.3, 0)
            verify(page.alertVolume > 60, page.alertVolume)
            verify(page.modified)
            find(page, "micList").currentValue = "Mic 0"
            compare(page.audioInput, "Mic 0")

            // What the settings screen's save writes.
            hosts.media.audioInput = page.audioInput
            hosts.volume.alertVolume = page.alertVolume
            verify(!page.modified)

            // No camera: both lists say so and are disabled, the preview shows the placeholder.
            bridge.videoDevices([])
            verify(find(page, "cameraList").disabled)
            compare(find(page, "cameraList").displayText, Strings.LABEL_NO_WEBCAM)
            compare(find(page, "resolutionList").displayText, Strings.LABEL_NO_WEBCAM)
            compare(String(find(page, "preview").color), "#d7d7d7")

            callLog.clear()
            page.visible = false
            compare(callLog.count("webrtcConnection.stopLocalCamera"), 1)
        }
    }
}
