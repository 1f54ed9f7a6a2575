import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/"
import "qrc:/assets.js" as Assets

// The bottom bar: the clock, what a locked whiteboard allows, the volume icon's states and the
// volume menu's dragging.
Item {
    id: root
    width: 1920
    height: 1080

    Rectangle {
        anchors.fill: parent
        color: "#262a3b"
    }

    // What the bar asks of the main window.
    Item {
        id: mainWindow
        property var statusValues: ({ CALL_STATUS_CONNECTED: 4, WORKSPACE_STATUS_OPEN: 5 })
        property var hubBoardComponent: boardHost
        property string uiScreen: "CommunicationScreen"
        property bool loadingItems: false
        property int keyboardRequests: 0
        function showVirtualKeyboard() { keyboardRequests++ }
    }

    Item {
        id: boardHost
        property string boardScreenState: "initial"
    }

    UiTestCase {
        name: "BottomBar"
        when: windowShown

        property var bar: null

        function init() {
            CANVAS_MANAGER.locked = false
            VOLUME_CONTROL.mute = false
            VOLUME_CONTROL.volume = 100
            boardHost.boardScreenState = "initial"
            hubConnectionManager.workspaceStatus = 5
            bar = createTemporaryObject(barComponent, root)
            verify(bar)
        }

        function cleanup() {
            hubConnectionManager.workspaceStatus = -1
        }

        function test_clock_data() {
            return [
                { tag: "five past nine in the morning", date: new Date(2026, 0, 2, 9, 5), time: "9:05 AM", day: "02/01/2026" },
                { tag: "half past nine in the evening", date: new Date(2026, 11, 31, 21, 30), time: "9:30 PM", day: "31/12/2026" },
                { tag: "midnight", date: new Date(2026, 5, 15, 0, 0), time: "12:00 AM", day: "15/06/2026" }
            ]
        }

        function test_clock(data) {
            bar.updateClock(data.date)
            compare(findChild(bar, "time").text, data.time)
            compare(findChild(bar, "date").text, data.day)
        }

        function test_lockedWhiteboard_data() {
            return [
                { tag: "unlocked", locked: false },
                { tag: "locked", locked: true }
            ]
        }

        // Locked: help, settings and the menu's navigation do nothing, the volume and menu
        // buttons cannot be checked, and exit still asks.
        function test_lockedWhiteboard(data) {
            var help = signalSpyFor(bar, "helpButtonClicked")
            var settings = signalSpyFor(bar, "settingsButtonClicked")
            var newWorkspace = signalSpyFor(bar, "barNewWorkspaceClicked")
            var workspaces = signalSpyFor(bar, "barWorkspacesClicked")
            var exit = signalSpyFor(bar, "exitClicked")

            mouseClick(bar.menuButton)
            verify(bar.menuButton.checked)
            verify(bar.actionMenu.visible)
            CANVAS_MANAGER.locked = data.locked

            mouseClick(findChild(bar.actionMenu, "newWorkspaceAction"))
            compare(newWorkspace.count, data.locked ? 0 : 1)
            compare(boardHost.boardScreenState, data.locked ? "initial" : "newWorkspace")
            compare(bar.menuButton.checked, data.locked, "a navigation entry closes the menu")
            boardHost.boardScreenState = "initial"
            if (!bar.menuButton.checked && !data.locked)
                mouseClick(bar.menuButton)
            mouseClick(findChild(bar.actionMenu, "workspacesAction"))
            compare(workspaces.count, data.locked ? 0 : 1)
            boardHost.boardScreenState = "initial"

            if (!data.locked)
                mouseClick(bar.menuButton)
            verify(bar.actionMenu.visible)
            mouseClick(findChild(bar.actionMenu, "exitAction"))
            compare(exit.count, 1)

            mouseClick(bar.helpButton)
            compare(help.count, data.locked ? 0 : 1)
            compare(bar.helpMenuEnabled, !data.locked)
            boardHost.boardScreenState = "initial"
            mouseClick(bar.settingsButton)
            compare(settings.count, data.locked ? 0 : 1)
            compare(boardHost.boardScreenState, data.locked ? "initial" : "settings")

            boardHost.boardScreenState = "initial"
            bar.hideMenu()
            mouseClick(bar.menuButton)
            compare(bar.menuButton.checked, !data.locked)
            bar.hideMenu()
            mouseClick(bar.volumeButton)
            compare(bar.volumeButton.checked, !data.locked)
        }

        function test_volumeIcon_data() {
            return [
                { tag: "volume 0 shows off", volume: 0, mute: false, icon: Assets.ICON_SOUND_OFF_FILE },
                { tag: "volume 50 shows down", volume: 50, mute: false, icon: Assets.ICON_SOUND_DOWN_FILE },
                { tag: "volume 100 shows up", volume: 100, mute: false, icon: Assets.ICON_SOUND_UP_FILE },
                { tag: "muted at 50 shows mute", volume: 50, mute: true, icon: Assets.ICON_SOUND_MUTE_FILE },
                { tag: "muted at 100 shows mute", volume: 100, mute: true, icon: Assets.ICON_SOUND_MUTE_FILE }
            ]
        }

        function test_volumeIcon(data) {
            VOLUME_CONTROL.volume = data.volume
            VOLUME_CONTROL.mute = data.mute
            compare(bar.volumeButton.iconSource, data.icon.asset)
            mouseClick(bar.volumeButton)
            verify(bar.volumeMenu.visible)
            compare(findChild(bar.volumeMenu, "muteIcon").source, Qt.resolvedUrl(bar.volumeIcons[2].asset))
        }

        function test_muteIconToggles() {
            mouseClick(bar.volumeButton)
            mouseClick(findChild(bar.volumeMenu, "muteIcon"))
            compare(VOLUME_CONTROL.mute, true)
            mouseClick(findChild(bar.volumeMenu, "muteIcon"))
            compare(VOLUME_CONTROL.mute, false)
        }

        function test_volumeDragging_data() {
            return [
                { tag: "to the very top", to: 0, volume: 100 },
                { tag: "to the very bottom", to: 1, volume: 0 },
                { tag: "to the middle", to: 0.5, volume: 50 }
            ]
        }

        function test_volumeDragging(data) {
            VOLUME_CONTROL.volume = 30
            mouseClick(bar.volumeButton)
            var area = findChild(bar.volumeMenu, "volumeTouchArea")
            verify(area)
            var x = area.width / 2
            mousePress(area, x, area.height * 0.7)
            compare(VOLUME_CONTROL.volume, 30)
            // Beyond the ends the value stays within the control's range.
            var target = data.to === 0 ? -20 : data.to === 1 ? area.height + 20 : area.height * data.to
            mouseMove(area, x, (area.height * 0.7 + target) / 2)
            mouseMove(area, x, target)
            mouseRelease(area, x, target)
            compare(VOLUME_CONTROL.volume, data.volume)
        }

        function test_volumeFollowsTheControl() {
            mouseClick(bar.volumeButton)
            VOLUME_CONTROL.volume = 42
            compare(findChild(bar.volumeMenu, "volumeSlider").value, 42)
        }

        // The bar's states at 1920 x 1080: plain, with the action menu, with the volume menu.
        function test_screenshots() {
            var folder = testSupport.screenshotFolder
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            folder += "/bottombar"
            verify(testSupport.makeFolder(folder))
            var shoot = function (name) {
                wait(100)
                waitForRendering(root, 2000)
                var image = grabImage(root)
                compare(image.width, 1920)
                image.save(folder + "/" + name + ".png")
                verify(testSupport.resourceExists(folder + "/" + name + ".png"))
            }
            bar.updateClock(new Date(2026, 0, 2, 9, 5))
            shoot("bar")
            mouseClick(bar.menuButton)
            shoot("action-menu")
            bar.hideMenu()
            VOLUME_CONTROL.volume = 60
            mouseClick(bar.volumeButton)
            shoot("volume-menu")
        }

        function test_keyboardButtonClosesTheVolumeMenu() {
            mouseClick(bar.volumeButton)
            verify(bar.volumeMenu.visible)
            mouseClick(bar.keyboardButton)
            verify(!bar.volumeMenu.visible)
            compare(mainWindow.keyboardRequests, 1)
        }
    }

    Component {
        id: barComponent
        HubBottomBar {}
    }
}
