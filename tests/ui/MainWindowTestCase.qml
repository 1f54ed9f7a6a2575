import QtQuick 2.15
import QtTest 1.15

// A test case that opens the program's main window over the recording fakes, fresh for each
// test function, with quitting recorded instead of done.
UiTestCase {
    id: testCase

    property var win: null
    property int quitCount: 0
    property var mainComponent: Qt.createComponent("qrc:/main-hub.qml")

    when: windowShown

    function openMainWindow() {
        quitCount = 0
        callLog.clear()
        hubConnectionManager.callStatus = -1
        hubConnectionManager.workspaceStatus = -1
        CANVAS_MANAGER.currentCanvasId = ""
        CANVAS_MANAGER.locked = false
        NETWORK_CONTROL.isOnline = true
        VOLUME_CONTROL.alertVolume = 100
        testSupport.setContextNull("STOP_ON_PARENT_FOLDER")
        compare(mainComponent.status, Component.Ready, mainComponent.errorString())
        win = createTemporaryObject(mainComponent, testCase, { quitHandler: function () { ++testCase.quitCount } })
        verify(win !== null)
        tryCompare(win, "visible", true)
        wait(20)
        return win
    }

    // Signs in as the services would answer, until the splash has closed.
    function signIn() {
        hubConnectionManager.loginOk("token")
        hubConnectionManager.loginFullDone()
        tryCompare(win.hubLoginComponent.hubLogin, "visible", false)
        callLog.clear()
    }

    // The calls recorded since the last clear, without the ones that only read.
    function calls() {
        return callLog.entries.filter(function (entry) { return entry !== "canvasManager.allIpAddresses" })
    }

    function messagesIn(item) {
        var found = []
        if (!item)
            return found
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.textValue !== undefined && child.buttonTextValue !== undefined)
                found.push(child)
        }
        return found
    }
}
