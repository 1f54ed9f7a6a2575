import QtQuick 2.15
import QtTest 1.15

// Exit with and without a call, from the bottom bar, the home screen and the window itself.
Item {
    MainWindowTestCase {
        name: "MainExit"

        function init() {
            openMainWindow()
            signIn()
        }

        function test_exitWithoutACall_data() {
            return [ { tag: "bottom bar", source: "bar" }, { tag: "home screen", source: "home" } ]
        }

        function test_exitWithoutACall(data) {
            var requester = data.source === "bar" ? win.hubBottomBarComponent : win.hubHomeScreenComponent
            requester.exitApp()
            verify(win.closingApp)
            compare(calls(), ["hubConnectionManager.closeCall"])
            compare(quitCount, 1)
            requester.exitApp()
            compare(quitCount, 1, "a second request only logs")
            compare(callLog.count("hubConnectionManager.closeCall"), 1)
        }

        function test_exitInACall_data() {
            return [
                { tag: "call closed", end: function () { hubConnectionManager.callClosed("7654321") } },
                { tag: "other side gone", end: function () { WEBRTC_CONNECTION.userDisconnected() } }
            ]
        }

        function test_exitInACall(data) {
            hubConnectionManager.callStatus = 4
            win.exitApp()
            compare(callLog.count("hubConnectionManager.closeCall"), 1)
            compare(quitCount, 0, "the call ends first")
            wait(100)
            compare(quitCount, 0)
            data.end()
            compare(quitCount, 1)
            data.end()
            compare(quitCount, 1)
        }

        // A call that never reports its end does not keep the program alive.
        function test_exitInACallThatNeverEnds() {
            compare(win.exitGraceTime, 5000)
            win.exitGraceTime = 300
            hubConnectionManager.callStatus = 4
            win.exitApp()
            compare(quitCount, 0)
            tryVerify(function () { return quitCount === 1 }, 2000)
            wait(400)
            compare(quitCount, 1)
        }

        function test_callEndWithoutExitDoesNotQuit() {
            hubConnectionManager.callStatus = 4
            hubConnectionManager.callClosed("7654321")
            WEBRTC_CONNECTION.userDisconnected()
            compare(quitCount, 0)
        }

        function test_windowCloseWithoutACall() {
            var closing = signalSpyFor(win, "closing")
            win.close()
            compare(closing.count, 1)
            verify(win.closingApp)
            compare(callLog.count("hubConnectionManager.closeCall"), 1)
            tryCompare(win, "visible", false)
        }

        function test_windowCloseInACall() {
            hubConnectionManager.callStatus = 4
            win.close()
            compare(callLog.count("hubConnectionManager.closeCall"), 1)
            wait(50)
            verify(win.visible, "the close waits for the call")
            win.close()
            verify(win.visible, "a second request is refused")
            compare(callLog.count("hubConnectionManager.closeCall"), 1)
            hubConnectionManager.callClosed("7654321")
            compare(quitCount, 1)
        }
    }
}
