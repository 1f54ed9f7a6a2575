import QtQuick 2.15
import QtTest 1.15

// The test case of the QML tests here, with the helpers they share.
TestCase {
    id: uiTestCase

    // Waits until a frame of the item's window drawn after the call is on screen; false when
    // none came within timeout milliseconds.
    function waitForRendering(item, timeout) {
        verify(item !== null && item !== undefined, "waitForRendering: no item")
        return testSupport.waitForFrame(item, timeout === undefined ? 5000 : timeout)
    }

    // A spy on one signal of target, destroyed at the end of the test function.
    function signalSpyFor(target, name) {
        var spy = createTemporaryQmlObject("import QtTest 1.15; SignalSpy {}", uiTestCase, "spy")
        spy.target = target
        spy.signalName = name
        return spy
    }
}
