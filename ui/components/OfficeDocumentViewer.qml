import QtQuick 2.15
import QtQuick.Controls 2.15
import QtWebEngine 1.10
import QtWebChannel 1.15
import Moxel 1.0
import Canvas 1.0
import "qrc:/components/config.js" as Config
import "qrc:/components/colors.js" as Colors
import "qrc:/strings.js" as Strings

// The page of an office document shape, from the cloud service, laid over the item: a web view
// with the web channel "ipc" for the page, a loading cover until the page says the document is
// shown, an error cover, moving and the rubbish bin while the view does not have the focus, and
// resizing. Only the service's https pages are shown; the API token reaches them in a request
// header (DocumentWebProfile), never in the address.
Item {
    id: viewer

    property var canvas: null
    property var shape: null
    property var container: null
    property real maxWidth: 0
    property real maxHeight: 0
    property url documentUri: ""
    property string apiToken: typeof hubServiceManager !== "undefined" && hubServiceManager
                              && typeof hubServiceManager.token === "function" ? hubServiceManager.token() : ""
    readonly property real generalScale: container && container.currentZoomFactor ? 1 / container.currentZoomFactor : 1
    readonly property alias webview: webview
    readonly property alias profile: profile
    property bool resizable: false
    readonly property bool loadingCoverShown: loadingCover.visible
    readonly property bool errorCoverShown: errorCover.visible
    readonly property bool pageAllowed: profile.isServicePage(documentUri)

    signal errorLoadingDocument(string message)
    signal webengineFocus(bool focus)

    function showErrorWhenLoadingDocument() {
        loadingCover.visible = false
        errorCover.visible = true
    }

    function stopLoadingAnimation() {
        loadingCover.visible = false
    }

    anchors.fill: parent

    ThrowableComponent {
        id: throwable
        canvas: viewer.canvas
        shape: viewer.shape
    }

    ResizableComponent {
        id: frame
        objectName: "frame"
        width: viewer.shape ? viewer.shape.width : 0
        height: viewer.shape ? viewer.shape.height : 0
        resizable: webview.activeFocus && !loadingCover.visible && !errorCover.visible
        rulersSize: Units.dp(15)
        roundedCorner: Units.dp(7.5)
        rulersScale: viewer.generalScale
        draggable: false

        // Sizes within the maximum take the margins around the page; larger ones are ignored.
        onNewWidth: {
            if (viewer.maxWidth > 0 && value >= viewer.maxWidth)
                return
            viewer.shape.width = value + 4
            viewer.canvas.updateSize(viewer.shape)
        }
        onNewHeight: {
            if (viewer.maxHeight > 0 && value >= viewer.maxHeight)
                return
            viewer.shape.height = value + 4
            viewer.canvas.updateSize(viewer.shape)
        }
        onResized: viewer.shape.resizeFinished(Qt.point(viewer.shape.x, viewer.shape.y), Qt.size(viewer.shape.width, viewer.shape.height))
        onXChanged: {
            if (x !== 0) {
                viewer.shape.x += x
                x = 0
                viewer.canvas.updatePosition(viewer.shape)
            }
        }
        onYChanged: {
            if (y !== 0) {
                viewer.shape.y += y
                y = 0
                viewer.canvas.updatePosition(viewer.shape)
            }
        }

        WebEngineView {
            id: webview
            objectName: "webview"
            anchors.fill: parent
            anchors.margins: 2
            activeFocusOnPress: false
            settings.focusOnNavigationEnabled: false
            profile: DocumentWebProfile {
                id: profile
                apiToken: viewer.apiToken
            }
            webChannel: channel
            url: viewer.pageAllowed ? viewer.documentUri : ""

            onLoadingChanged: {
                switch (loadRequest.status) {
                case WebEngineLoadRequest.LoadStartedStatus:
                    errorCover.visible = false
                    loadingCover.visible = true
                    break
                case WebEngineLoadRequest.LoadFailedStatus:
                    console.warn("WebEngineLoadRequest.LoadFailedStatus")
                    viewer.showErrorWhenLoadingDocument()
                    break
                }
            }
            // The page stays with the service.
            onNavigationRequested: {
                if (request.isMainFrame && !profile.isServicePage(request.url))
                    request.action = WebEngineNavigationRequest.IgnoreRequest
            }
            onJavaScriptConsoleMessage: {
                if (level !== WebEngineView.ErrorMessageLevel)
                    return
                loadingCover.visible = false
                viewer.errorLoadingDocument(message)
                if (message.indexOf("HUB:error:") >= 0)
                    viewer.showErrorWhenLoadingDocument()
            }
            onActiveFocusChanged: {
                if (!viewer.canvas || !viewer.shape)
                    return
                if (activeFocus)
                    viewer.canvas.lock(viewer.shape)
                else
                    viewer.canvas.unlock(viewer.shape)
                viewer.webengineFocus(activeFocus)
            }
        }

        Rectangle {
            objectName: "border"
            anchors.fill: parent
            color: "transparent"
            border.width: 2 * viewer.generalScale
            border.color: webview.activeFocus ? Colors.appBlue : Colors.black
        }

        // Moving the document while its page does not have the focus.
        MouseArea {
            objectName: "moveArea"
            anchors.fill: parent
            enabled: {
                if (!viewer.shape || !viewer.canvas || webview.activeFocus)
                    return false
                var tool = viewer.canvas.currentShape
                var blocked = [MoxelTypes.Grouped, MoxelTypes.Locked, MoxelTypes.Persisting]
                return (tool === MoxelTypes.Selection || tool === MoxelTypes.Cursor) && blocked.indexOf(viewer.shape.currentState) < 0
            }
            drag.target: viewer.shape
            drag.minimumX: 0
            drag.maximumX: viewer.canvas && viewer.shape ? viewer.canvas.width - viewer.shape.width : 0
            drag.minimumY: 0
            drag.maximumY: viewer.canvas && viewer.shape ? viewer.canvas.height - viewer.shape.height : 0
            onPressed: {
                viewer.shape.currentState = MoxelTypes.Selected
                viewer.canvas.lock(viewer.shape)
                viewer.canvas.shapeClicked(viewer.shape)
            }
            onClicked: webview.forceActiveFocus()
            onPositionChanged: {
                if (!drag.active)
                    return
                throwable.overRubbishBin = viewer.canvas.shapeOverRubbishBin(viewer.shape, Qt.point(mouse.x, mouse.y))
                viewer.canvas.updatePosition(viewer.shape)
            }
            onReleased: {
                var shape = viewer.shape
                viewer.canvas.unlock(shape)
                viewer.canvas.endUpdatePosition(shape)
                shape.currentState = MoxelTypes.Drawed
                shape.dragFinished(Qt.point(shape.x, shape.y))
                viewer.canvas.shapeReleased(shape)
                if (throwable.overRubbishBin)
                    throwable.deleteShape = true
            }
        }

        Rectangle {
            id: loadingCover
            objectName: "loadingCover"
            anchors.fill: parent
            color: "black"
            visible: false

            BusyIndicator {
                id: busy
                anchors.centerIn: parent
                running: loadingCover.visible
            }
            Text {
                anchors.top: busy.bottom
                anchors.horizontalCenter: loadingCover.horizontalCenter
                text: qsTr(Strings.TEXT_IMPORTING)
                textFormat: Text.PlainText
                color: "white"
                font.family: Config.textFont
                font.pixelSize: Config.pixelSize
            }
        }

        Item {
            id: errorCover
            objectName: "errorCover"
            anchors.fill: parent
            visible: false

            Rectangle {
                anchors.fill: parent
                color: "black"
                opacity: 0.7
            }
            Text {
                objectName: "errorText"
                anchors.centerIn: parent
                text: "Error when loading document!!"
                textFormat: Text.PlainText
                color: "white"
                font.family: Config.textFont
                font.pixelSize: Config.pixelSize
            }
        }
    }

    WebChannel {
        id: channel
        registeredObjects: [ipc]
    }

    IPCFacade {
        id: ipc
        objectName: "ipc"
        WebChannel.id: "ipc"
        onDocumentLoadedFinished: loadingCover.visible = false
    }

    Component.onCompleted: {
        if (documentUri != "" && !pageAllowed) {
            console.warn("OfficeDocumentViewer: a document page outside the cloud service is not shown")
            showErrorWhenLoadingDocument()
        }
    }
}
