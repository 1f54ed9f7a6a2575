import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/qml-document-panel/document_panel_config.js" as Config
import "qrc:/qml-document-panel/DocumentIcons.js" as Icons

// The preview of the selected document, page by page: the page's picture is asked for when the
// document, the page or its local file changes; a page whose picture fails says so for that
// page only.
Rectangle {
    id: preview

    property var documents: null
    property string fileUid: ""
    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property string workspaceId: typeof CANVAS_MANAGER !== "undefined" && CANVAS_MANAGER ? CANVAS_MANAGER.currentCanvasId : ""
    readonly property var selectedDocumentModel: documents && fileUid !== "" ? (documents.documentModelByFileUid(fileUid) || null) : null
    readonly property int numberOfPages: selectedDocumentModel ? selectedDocumentModel.numberOfPages : 0
    readonly property int pageNumber: selectedDocumentModel ? selectedDocumentModel.previewCurrentPage : 0
    readonly property string pageLocalPath: selectedDocumentModel && numberOfPages > 0
                                            ? (selectedDocumentModel.pagesLocalPath[pageNumber] || "") : ""
    readonly property bool showSelectedDocument: !!selectedDocumentModel
        && (selectedDocumentModel.state === DocumentModel.DOCUMENT_STATE_UPLOADED
            || selectedDocumentModel.state === DocumentModel.DOCUMENT_STATE_DELETE_FAILED)
    property int previewPageError: -1
    readonly property bool previewError: previewPageError === pageNumber || numberOfPages === -1
    readonly property bool generating: showSelectedDocument && numberOfPages >= 0 && pageLocalPath === "" && !previewError
    property string lastSelectedFileUuid: ""

    signal openButtonClicked()
    signal downloadButtonClicked()
    signal removeButtonClicked()

    color: Items.documentPreview.backgroundColor

    function getPreviewInfo() {
        previewPageError = -1
        if (!showSelectedDocument || !hcm)
            return
        var document = selectedDocumentModel
        if (!document)
            return
        if (document.numberOfPages === 0) {
            hcm.filePreviewInfo(workspaceId, fileUid, document.previewCurrentPage)
            return
        }
        var urls = document.pagesUrl
        var page = document.previewCurrentPage
        if (page >= 0 && page < urls.length) {
            if ((document.pagesLocalPath[page] || "") === "")
                hcm.pagePreview(fileUid, page, urls[page])
        } else {
            hcm.filePreviewInfo(workspaceId, fileUid, page)
        }
    }

    function turn(step) {
        if (!selectedDocumentModel)
            return
        var page = pageNumber + step
        if (page < 0 || page > numberOfPages - 1)
            return
        selectedDocumentModel.previewCurrentPage = page
    }

    onSelectedDocumentModelChanged: {
        if (fileUid !== lastSelectedFileUuid) {
            lastSelectedFileUuid = fileUid
            getPreviewInfo()
        }
    }
    onPageNumberChanged: getPreviewInfo()
    onPageLocalPathChanged: getPreviewInfo()
    onShowSelectedDocumentChanged: {
        if (showSelectedDocument)
            getPreviewInfo()
    }

    Connections {
        target: preview.hcm
        ignoreUnknownSignals: true
        function onPagePreviewError(fileUid, pageNumber) {
            if (fileUid === preview.fileUid)
                preview.previewPageError = pageNumber
        }
    }

    Text {
        id: title
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Units.dp(16)
        text: qsTr(Strings.LABEL_PREVIEW)
        textFormat: Text.PlainText
        font.family: "Montserrat"
        font.bold: true
        font.pixelSize: Units.dp(Config.preview.titleFontSize)
        color: Items.documentPreview.textColor
    }
    Row {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Units.dp(16)
        spacing: Units.dp(6)
        visible: !!preview.selectedDocumentModel
        // The document's kind, as its row in the list shows it.
        Image {
            objectName: "previewIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(Config.preview.iconSize)
            height: width
            sourceSize: Qt.size(width, height)
            source: preview.selectedDocumentModel ? Icons.iconFor(preview.selectedDocumentModel.mimeType, !preview.showSelectedDocument).asset : ""
        }
        Text {
            objectName: "previewName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Units.dp(220))
            horizontalAlignment: Text.AlignRight
            text: preview.selectedDocumentModel ? preview.selectedDocumentModel.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.preview.fontSize)
            color: Items.documentPreview.textColor
        }
    }

    Image {
        id: page
        objectName: "pageImage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: title.bottom
        anchors.bottom: pageOf.top
        anchors.margins: Units.dp(16)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        visible: preview.showSelectedDocument && preview.pageLocalPath !== "" && !preview.previewError
        source: visible ? "file://" + preview.pageLocalPath : ""
    }
    Row {
        anchors.centerIn: page
        spacing: Units.dp(8)
        visible: !page.visible
        Image {
            id: spinner
            objectName: "previewSpinner"
            visible: preview.generating
            width: Units.dp(24)
            height: width
            sourceSize: Qt.size(width, height)
            source: Assets.ICON_SPINNER.asset
            RotationAnimator on rotation { running: spinner.visible; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
        }
        Text {
            objectName: "previewInfo"
            text: preview.previewError ? qsTr(Strings.LABEL_CANNOT_BE_SHOWN)
                : preview.generating ? qsTr(Strings.LABEL_GENERATING_PREVIEW) : qsTr(Strings.LABEL_SELECT_DOCUMENT)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.preview.fontSize)
            color: Items.documentPreview.textColor
        }
    }
    Image {
        objectName: "previousPage"
        anchors.left: parent.left
        anchors.verticalCenter: page.verticalCenter
        width: Units.dp(Config.preview.buttonSize)
        height: width
        sourceSize: Qt.size(width, height)
        visible: preview.showSelectedDocument && preview.numberOfPages > 1
        opacity: preview.pageNumber > 0 ? 1 : 0.4
        source: Assets.ICON_LEFT.asset
        MouseArea { anchors.fill: parent; onClicked: preview.turn(-1) }
    }
    Image {
        objectName: "nextPage"
        anchors.right: parent.right
        anchors.verticalCenter: page.verticalCenter
        width: Units.dp(Config.preview.buttonSize)
        height: width
        sourceSize: Qt.size(width, height)
        visible: preview.showSelectedDocument && preview.numberOfPages > 1
        opacity: preview.pageNumber < preview.numberOfPages - 1 ? 1 : 0.4
        source: Assets.ICON_RIGHT.asset
        MouseArea { anchors.fill: parent; onClicked: preview.turn(1) }
    }
    Text {
        id: pageOf
        objectName: "pageOf"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: buttons.top
        anchors.bottomMargin: Units.dp(8)
        visible: preview.showSelectedDocument && preview.numberOfPages > 0
        text: qsTr(Strings.PAGE_OF).arg(preview.pageNumber + 1).arg(preview.numberOfPages)
        textFormat: Text.PlainText
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.preview.fontSize)
        color: Items.documentPreview.textColor
    }
    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: Units.dp(16)
        spacing: Units.dp(12)
        HubButton {
            objectName: "previewOpenButton"
            width: Units.dp(120)
            height: Units.dp(Config.preview.buttonSize)
            textValue: qsTr(Strings.BUTTON_OPEN)
            enabled: preview.showSelectedDocument
            onClicked: preview.openButtonClicked()
        }
        HubButton {
            objectName: "previewDownloadButton"
            width: Units.dp(Config.preview.buttonSize)
            height: width
            leftIconSource: Assets.ICON_DOWNLOAD.asset
            enabled: preview.showSelectedDocument
            onClicked: preview.downloadButtonClicked()
        }
        HubButton {
            objectName: "previewRemoveButton"
            width: Units.dp(Config.preview.buttonSize)
            height: width
            leftIconSource: Assets.ICON_TRASH.asset
            enabled: preview.showSelectedDocument
            onClicked: preview.removeButtonClicked()
        }
    }
}
