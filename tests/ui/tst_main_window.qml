import QtQuick 2.15
import QtTest 1.15

// The window's own facilities: the address panel, drives, the ringtone, the keyboard, fonts and
// the restart after a proxy change.
Item {
    MainWindowTestCase {
        name: "MainWindow"

        function init() {
            openMainWindow()
            signIn()
        }

        function test_addressPanel() {
            win.requestActivate()
            tryCompare(win, "active", true)
            keyClick(Qt.Key_O, Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier)
            var panel = win.ipPanel
            verify(panel !== null, "the shortcut opens the panel")
            verify(Qt.colorEqual(panel.color, "#ff0000"))
            compare(panel.width, win.contentItem.width / 2)
            compare(panel.height, win.contentItem.height / 2)
            fuzzyCompare(panel.x, (win.contentItem.width - panel.width) / 2, 1)
            compare(panel.addresses, ["192.168.1.20", "10.0.0.7"])
            keyClick(Qt.Key_O, Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier)
            compare(win.ipPanel, panel, "one panel at a time")
            compare(callLog.count("canvasManager.allIpAddresses"), 1)
            mouseClick(findChild(panel, "ipPanelOkButton"))
            compare(win.ipPanel, null)
            win.showIPs()
            verify(win.ipPanel !== null)
        }

        function test_drivesOnlyWhenSwitchedOn() {
            DEVICE_WATCHER.deviceAdded("/media/usb1")
            compare(win.devicesPaths, [])
            testSupport.setContextValue("STOP_ON_PARENT_FOLDER", true)
            DEVICE_WATCHER.deviceAdded("/media/usb1")
            DEVICE_WATCHER.deviceAdded("/media/usb2")
            DEVICE_WATCHER.deviceAdded("/media/usb1")
            compare(win.devicesPaths, ["/media/usb1", "/media/usb2", "/media/usb1"])
            DEVICE_WATCHER.deviceRemoved("/media/usb1")
            compare(win.devicesPaths, ["/media/usb2", "/media/usb1"], "the first one goes")
            DEVICE_WATCHER.deviceRemoved("/media/unknown")
            compare(win.devicesPaths, ["/media/usb2", "/media/usb1"])
        }

        function test_ringtoneFollowsTheCall() {
            var changes = signalSpyFor(win, "ringingChanged")
            verify(!win.ringing)
            compare(win.ringtonePlayer, null, "made on the first ring")
            VOLUME_CONTROL.alertVolume = 40
            hubConnectionManager.callStatus = 0
            verify(win.ringing)
            verify(win.ringtonePlayer !== null)
            compare(win.ringtonePlayer.source.toString(), "qrc:/assets/voip_ringtone_long.mp3")
            compare(win.ringtonePlayer.loops, 1)
            fuzzyCompare(win.ringtonePlayer.volume, 0.4, 0.001)
            hubConnectionManager.callStatus = 1
            compare(changes.count, 1, "searching to calling keeps it playing without a restart")
            hubConnectionManager.callStatus = 3
            hubConnectionManager.callStatus = 2
            compare(changes.count, 1)
            hubConnectionManager.callStatus = 4
            verify(!win.ringing, "a connected call stops it")
            compare(changes.count, 2)
            hubConnectionManager.callStatus = -1
            compare(changes.count, 2)
        }

        function test_statusShortcuts() {
            hubConnectionManager.callStatus = 4
            compare(win.callState, 4)
            hubConnectionManager.workspaceStatus = 5
            compare(win.workspaceState, 5)
            compare(win.statusValues.CALL_STATUS_CONNECTED, 4, "read from the Hub module")
        }

        // The keyboard lies over the feedback form it types into.
        function test_keyboard() {
            verify(!win.virtualKeyboard.forceToShow)
            compare(win.virtualKeyboard.z, 99)
            win.hubBottomBarComponent.help()
            verify(win.feedbackScreen !== null)
            compare(win.virtualKeyboard.parent, win.feedbackScreen.parent)
            verify(win.virtualKeyboard.z > win.feedbackScreen.z, "over the feedback form")
            compare(win.virtualKeyboard.width, win.contentItem.width / 2)
            win.showVirtualKeyboard()
            verify(win.virtualKeyboard.forceToShow)
        }

        // The text editor asks the canvas manager; the manager's request brings the panel in.
        function test_keyboardAskedThroughTheCanvasManager() {
            win.virtualKeyboard.forceToShow = false
            CANVAS_MANAGER.showVirtualKeyboard()
            verify(win.virtualKeyboard.forceToShow)
        }

        function test_proxyRestart_data() {
            return [ { tag: "with a workspace", canvas: "ws-3",
                       calls: ["hubConnectionManager.closeWorkspace", "canvasManager.closeCanvas", "hubConnectionManager.closeCall"] },
                     { tag: "without", canvas: "", calls: ["hubConnectionManager.closeCall"] } ]
        }

        function test_proxyRestart(data) {
            CANVAS_MANAGER.currentCanvasId = data.canvas
            win.restartConnectionProcessByProxyConfiguration()
            compare(calls(), data.calls)
            if (data.canvas) {
                compare(callLog.lastArguments("hubConnectionManager.closeWorkspace"), ["ws-3"])
                compare(callLog.lastArguments("canvasManager.closeCanvas"), ["ws-3"])
            }
        }

        // A screen this build does not have is left out quietly; one that is there but does not
        // load is reported.
        function test_screenFiles() {
            compare(win._createFromFile("qrc:/NoSuchScreen.qml", win.contentItem), null)
            ignoreWarning(/qrc:\/broken\/BrokenScreen\.qml.*UnknownType/)
            compare(win._createFromFile("qrc:/broken/BrokenScreen.qml", win.contentItem), null)
        }

        function test_fontsAndBackground() {
            compare(Qt.fontFamilies().indexOf("Montserrat") >= 0, true)
            var image = null
            for (var i = 0; i < win.contentItem.children.length; ++i)
                if (win.contentItem.children[i].source !== undefined && String(win.contentItem.children[i].source).indexOf("workspace-bg") >= 0)
                    image = win.contentItem.children[i]
            verify(image !== null)
            compare(image.opacity, 1)
            compare(image.width, win.contentItem.width)
        }
    }
}
