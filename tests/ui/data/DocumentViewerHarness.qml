import QtQuick 2.15
import Moxel 1.0
import "qrc:/components"

// A board for the document viewer's tests: a recording canvas, an office-document item and the
// viewer laid over it, as the workspace screen makes it.
Item {
    id: root

    property var calls: []
    property var viewer: null

    function record(name) { calls = calls.concat([name]) }

    function makeViewer(address, token) {
        if (viewer)
            viewer.destroy()
        calls = []
        viewer = viewerComponent.createObject(documentItem, {
            canvas: canvas, shape: documentItem, container: container,
            maxWidth: 2000, maxHeight: 2000, apiToken: token, documentUri: address
        })
        return viewer
    }

    width: 1280
    height: 800

    Item {
        id: container
        property real currentZoomFactor: 1
    }

    Rectangle {
        id: canvas
        anchors.fill: parent
        color: "white"
        property int currentShape: MoxelTypes.Cursor

        function lock(item) { root.record("lock") }
        function unlock(item) { root.record("unlock") }
        function shapeClicked(item) { root.record("shapeClicked") }
        function shapeReleased(item) { root.record("shapeReleased") }
        function updatePosition(item) { root.record("updatePosition") }
        function endUpdatePosition(item) { root.record("endUpdatePosition") }
        function updateSize(item) { root.record("updateSize") }
        function shapeOverRubbishBin(item, point) { return false }
        function deleteItem(item, notify) { root.record("deleteItem") }

        Item {
            id: documentItem
            x: 100
            y: 60
            width: 900
            height: 640
            property int currentState: MoxelTypes.Drawed
            property int type: MoxelTypes.OfficeDocument

            function dragFinished(position) { root.record("dragFinished") }
            function resizeFinished(position, size) { root.record("resizeFinished") }
        }
    }

    Component {
        id: viewerComponent
        OfficeDocumentViewer {}
    }
}
