import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml-hub-toppanel"

// Waiting for the next frame while an animation turns on the render thread (the PDF section's
// spinner while a PDF is sent), as the screenshots of the sharing panel and of the other screens
// do before each picture. The render thread then announces frame after frame on its own, also
// just as a wait ends: the runner must come through many such waits with its heap intact, and
// each wait must end on a frame.
Item {
    id: root
    width: 640
    height: 360

    HubShareViewExportPDF {
        id: section
        x: 20
        y: 20
        state: "sending"
    }

    // Changed before each wait, as a screenshot step changes the screen before its picture.
    Rectangle {
        id: marker
        x: 400
        y: 100
        width: 100
        height: 100
    }

    UiTestCase {
        name: "RenderWaits"
        when: windowShown

        function test_waitsWhileSpinning() {
            var spinner = findChild(section, "spinner")
            verify(spinner !== null)
            verify(spinner.visible, "the spinner turns while sending")
            var colors = ["#ff0000", "#00ff00", "#0000ff"]
            for (var i = 0; i < 2000; ++i) {
                marker.color = colors[i % colors.length]
                verify(waitForRendering(root, 2000), "no frame after " + i + " waits")
            }
        }
    }
}
