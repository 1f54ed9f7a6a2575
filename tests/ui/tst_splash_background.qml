import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"

// The splash that starts sign-in, and the animated home background.
// The widgets need no main window: they take their design pixels from Units.
Item {
    id: testWindow
    width: 1920
    height: 1080

    Component { id: splashComponent; HubSplashLoading {} }
    Component { id: animationComponent; HubHomeBackgroundAnimation { anchors.fill: parent; animated: true; transition: 100; fadeDuration: 10 } }
    Component { id: hostComponent; HubBackgroundComponent {} }

    UiTestCase {
        name: "SplashAndBackground"
        when: windowShown

        function test_splashCycle() {
            var splash = createTemporaryObject(splashComponent, testWindow)
            var presented = signalSpyFor(splash, "animationPresented")
            var closed = signalSpyFor(splash, "closed")
            splash.spinning = true
            compare(presented.count, 1, "the first turn announces itself")
            var angle = splash.spinner.rotation
            // Within a few frames, however busy the machine: a fixed wait could end before the first.
            tryVerify(function () { return splash.spinner.rotation !== angle }, 3000, "the spinner turns")
            splash.startCloseAnimation = true
            verify(splash.visible)
            closed.wait(1000)
            compare(splash.visible, false)
            compare(splash.spinning, false)
            compare(splash.startCloseAnimation, false)
            splash.reset()
            verify(splash.visible)
            verify(splash.spinning)
            compare(presented.count, 2, "reset starts the turning again")
            splash.reset()
            compare(presented.count, 3, "even while it was turning")
        }

        function test_splashLayout() {
            var splash = createTemporaryObject(splashComponent, testWindow)
            compare(splash.text, "Loading...")
            compare(splash.spinner.width, 24)
            compare(splash.spinner.height, 24)
        }

        // After the start picture 0 the pictures 2, 4, 6, 8, 2, ... follow; odd ones never show.
        function test_backgroundSequence() {
            var background = createTemporaryObject(animationComponent, testWindow)
            compare(background.nextIndex, 0)
            background.start()
            var seen = []
            var record = function () { seen.push(background.nextIndex) }
            background.nextIndexChanged.connect(record)
            tryVerify(function () { return seen.length >= 6 }, 3000)
            background.nextIndexChanged.disconnect(record)
            compare(seen.slice(0, 6), [2, 4, 6, 8, 2, 4])
            verify(background.firstLoopDone)
            background.pause()
            compare(background.visible, false)
            var stoppedAt = background.nextIndex
            wait(200)
            compare(background.nextIndex, stoppedAt)
            compare(background.pictureUrl(3), "qrc:/assets/hub-background-3.jpg")
        }

        function test_backgroundNeedsTheSwitch() {
            var background = createTemporaryObject(animationComponent, testWindow, { animated: false })
            background.start()
            wait(200)
            compare(background.nextIndex, 0)
        }

        function test_backgroundHost() {
            var host = createTemporaryObject(hostComponent, testWindow)
            compare(host.children.length, 0)
            host.loadBackgroundComponent()
            compare(host.children.length, 2, "the animation and its dark overlay")
            host.loadBackgroundComponent()
            compare(host.children.length, 2)
        }
    }
}
