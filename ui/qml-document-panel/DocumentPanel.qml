import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/qml-document-panel/document_panel_config.js" as Config

// The side panel of the workspace's documents: a preview of the selected one, the list with its
// uploads, and what the host is asked to do (upload, download, open, close, remove).
Item {
    id: panel

    property var documents: null
    readonly property bool isEmpty: !documents || documents.length === 0
    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property string ownHubId: typeof hubServiceManager !== "undefined" && hubServiceManager ? hubServiceManager.hubId : ""
    readonly property bool documentsSupport: typeof DOCUMENTS_SUPPORT === "undefined" || !!DOCUMENTS_SUPPORT
    property real parentWidth: parent ? parent.width : 0
    readonly property alias list: documentList
    readonly property alias preview: documentPreview
    readonly property int uploadCount: documents ? documents.uploadCounter : 0
    readonly property int failedCount: documents ? documents.failedCounter : 0

    signal uploadDocument()
    signal downloadDocument(string name, string mimeType, string url, string uid)
    signal openDocument(var fileModel)
    signal closeDocument(string uid)
    signal deleteDocument(string uid, string name)
    signal rejectDeleteDocument(string fileName, string hubName)
    signal uploadFileAlreadyExists(string fileName, string filePath)

    function open() {
        if (documentList.lastIndex >= 0 && documents && documentList.lastIndex < documents.length)
            documentList.select(documentList.lastIndex)
        state = "open"
    }

    function close() {
        documentList.closeMenus()
        documentList.deselect()
        state = "close"
    }

    function deletionAccepted() {
        documentList.deselect()
    }

    // The selected document's row, as the list's Open gives it.
    function _openSelected() {
        var uid = documentList.selectedFileUid
        if (uid === "" || !documents)
            return
        documentList.openingMark = true
        openDocument(documents.documentModelByFileUid(uid))
        documentList.deselect()
        close()
    }

    function _removeSelected(uid, name) {
        var model = documents ? documents.documentModelByFileUid(uid) : null
        var hubs = model ? model.hubsOnDocument : []
        if (hubs.length < 2)
            deleteDocument(uid, name)
        else
            rejectDeleteDocument(name, String(documents.hubConnectedExcludeHubId(uid, ownHubId)))
    }

    function _statusText() {
        var noun = function (count) { return count > 1 ? qsTr(Strings.LABEL_DOCUMENTS) : qsTr(Strings.LABEL_DOCUMENT) }
        if (uploadCount > 0)
            return uploadCount + " " + noun(uploadCount) + " " + qsTr(Strings.LABEL_TO_UPLOAD)
        if (failedCount > 0)
            return failedCount + (failedCount > 1 ? " documents" : " document") + " failed to upload"
        var count = documents ? documents.length : 0
        return count + " " + noun(count) + ":"
    }

    state: "close"
    states: [
        State { name: "open"; PropertyChanges { target: panel; x: panel.parentWidth - panel.width; enabled: true } },
        State { name: "close"; PropertyChanges { target: panel; x: panel.parentWidth; enabled: false } }
    ]
    transitions: Transition { NumberAnimation { property: "x"; duration: Config.panel.slideMs } }

    width: Units.dp(Config.panel.previewWidth) + 2 * Units.dp(Config.panel.margin)
    height: parent ? parent.height : 0

    onActiveFocusChanged: {
        if (!activeFocus && state === "open")
            close()
    }

    Component.onCompleted: {
        if (documentsSupport && hcm && canvasManager)
            hcm.filesUploaded(canvasManager.currentCanvasId)
    }

    Connections {
        target: panel.hcm
        ignoreUnknownSignals: true
        function onUploadDocumentAlreadyExist(fileName, filePath, workspaceId) { panel.uploadFileAlreadyExists(fileName, filePath) }
    }

    Rectangle {
        anchors.fill: parent
        color: Items.documentPanel.backgroundColor
    }
    MouseArea { anchors.fill: parent }

    // The tab on the left edge closes the panel.
    Rectangle {
        objectName: "closeTab"
        visible: panel.x < panel.parentWidth
        x: -width
        anchors.verticalCenter: parent.verticalCenter
        width: Units.dp(Config.panel.tabWidth)
        height: Units.dp(Config.panel.tabHeight)
        color: Items.documentPanel.backgroundColor
        Image {
            anchors.centerIn: parent
            width: Units.dp(24)
            height: width
            sourceSize: Qt.size(width, height)
            source: Assets.ICON_RIGHT.asset
        }
        MouseArea { anchors.fill: parent; onClicked: panel.close() }
    }

    EmptyStateDocumentPanel {
        objectName: "emptyState"
        anchors.fill: parent
        visible: panel.isEmpty
        onAddDocument: panel.uploadDocument()
    }

    Item {
        anchors.fill: parent
        visible: !panel.isEmpty

        DocumentPreview {
            id: documentPreview
            objectName: "documentPreview"
            x: Units.dp(Config.panel.margin)
            y: Units.dp(Config.panel.margin)
            width: Units.dp(Config.panel.previewWidth)
            height: Units.dp(Config.panel.previewHeight)
            documents: panel.documents
            fileUid: documentList.selectedFileUid
            onOpenButtonClicked: panel._openSelected()
            onDownloadButtonClicked: {
                var model = selectedDocumentModel
                if (model)
                    panel.downloadDocument(model.name, model.mimeType, model.url, model.fileUid)
            }
            onRemoveButtonClicked: {
                var model = selectedDocumentModel
                if (model)
                    panel._removeSelected(model.fileUid, model.name)
            }
        }

        Text {
            id: title
            anchors.left: documentPreview.left
            anchors.top: documentPreview.bottom
            anchors.topMargin: Units.dp(16)
            text: qsTr(Strings.LABEL_WS_DOCUMENTS)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.panel.titleFontSize)
            color: Items.documentPanel.titleColor
        }
        HubButton {
            objectName: "plusAddButton"
            anchors.right: documentPreview.right
            anchors.verticalCenter: title.verticalCenter
            width: Units.dp(Config.panel.addWidth)
            height: Units.dp(Config.panel.addHeight)
            textValue: qsTr(Strings.BUTTON_PLUS_ADD)
            textSize: 12
            textLetterSpacing: 0
            onClicked: {
                documentList.closeMenus()
                panel.uploadDocument()
            }
        }
        Row {
            id: status
            anchors.left: title.left
            anchors.top: title.bottom
            anchors.topMargin: Units.dp(6)
            spacing: Units.dp(6)
            Image {
                id: uploadSpinner
                visible: panel.uploadCount > 0
                width: Units.dp(16)
                height: width
                sourceSize: Qt.size(width, height)
                source: Assets.ICON_SPINNER.asset
                RotationAnimator on rotation {
                    running: uploadSpinner.visible; from: 0; to: 360; duration: Config.panel.uploadSpinnerMs; loops: Animation.Infinite
                }
            }
            Text {
                visible: panel.uploadCount > 0
                text: qsTr(Strings.LABEL_UPLOADING)
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.panel.statusFontSize)
                color: Items.documentPanel.titleColor
            }
            Text {
                objectName: "statusLine"
                text: panel._statusText()
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.bold: panel.uploadCount > 0
                font.pixelSize: Units.dp(Config.panel.statusFontSize)
                color: panel.uploadCount === 0 && panel.failedCount > 0 ? Items.documentList.errorColor : Items.documentPanel.titleColor
            }
        }

        DocumentList {
            id: documentList
            objectName: "documentList"
            x: documentPreview.x
            anchors.top: status.bottom
            anchors.topMargin: Units.dp(10)
            width: Units.dp(Config.panel.listWidth)
            height: Units.dp(Config.panel.listHeight)
            leftMargin: Units.dp(Config.panel.listMargin)
            topMargin: Units.dp(Config.panel.listMargin)
            documents: panel.documents
            onOpenFile: {
                panel.openDocument(panel.documents.documentModelByFileUid(row.fileUid))
                panel.close()
            }
            onCloseFile: panel.closeDocument(fileUid)
            onDownloadFile: panel.downloadDocument(name, mimeType, url, fileUid)
            onDeleteFile: panel.deleteDocument(fileUid, name)
            onRejectDeleteFile: panel.rejectDeleteDocument(name, String(hubNames))
        }
    }
}
