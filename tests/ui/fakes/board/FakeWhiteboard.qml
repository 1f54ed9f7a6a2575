import QtQuick 2.15

// The whiteboard as the sharing panel drives it: its picture of a board and its PDF export are
// recorded; the picture is reported done on the next turn of the event loop, the export's end
// is raised by the test.
QtObject {
    id: whiteboard

    signal exportedAsImage(string filePath, string identifier)
    signal exportToPDFCompleted(string filePath)
    signal exportToPDFFailed()

    function saveAsImage(size, identifier) {
        callLog.record("whiteboard.saveAsImage", [size.width, size.height, identifier])
        Qt.callLater(function () { whiteboard.exportedAsImage("/tmp/" + identifier + ".png", identifier) })
    }
    function saveAsPDF(target, pages) {
        callLog.record("whiteboard.saveAsPDF", [String(target), pages])
    }
    function cancelExportToPDF() { callLog.record("whiteboard.cancelExportToPDF") }
}
