import QtQuick 2.15
import QtQuick.Controls 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/qml-document-panel/document_panel_config.js" as Config
import "qrc:/qml-document-panel/DocumentRowText.js" as RowText
import "qrc:/qml-document-panel/DocumentIcons.js" as Icons

// The workspace's documents: uploads first, a divider, then the others. Selecting a document
// that can be shown opens it on the hub server (so that the other hub sees who has it) and
// previews it; deselecting closes it there, unless it is being opened in a window.
ListView {
    id: list

    property var documents: null
    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property string workspaceId: canvasManager ? canvasManager.currentCanvasId : ""
    readonly property string ownHubId: typeof hubServiceManager !== "undefined" && hubServiceManager ? hubServiceManager.hubId : ""
    property int lastIndex: -1
    property bool openingMark: false
    property var hubsConnected: []
    property string selectedFileUid: ""
    property var now: Date.now()
    // The row whose menu shows (options or cancel), -1 for none.
    property int menuRow: -1
    property string menuKind: ""
    property Item menuItem: null

    signal openFile(var row)
    signal closeFile(string fileUid)
    signal downloadFile(string name, string mimeType, string url, string fileUid)
    signal deleteFile(string fileUid, string name)
    signal rejectDeleteFile(string name, var hubNames)

    model: documents
    clip: true
    spacing: Units.dp(Config.panel.listSpacing)
    currentIndex: -1
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

    function isNormal(state) {
        return state === DocumentModel.DOCUMENT_STATE_UPLOADED || state === DocumentModel.DOCUMENT_STATE_DELETE_FAILED
    }

    function closeMenus() {
        menuRow = -1
        menuKind = ""
        menuItem = null
    }

    function deselect() {
        closeMenus()
        currentIndex = -1
    }

    function select(row) {
        currentIndex = row
        lastIndex = row
    }

    // The current row's change: open the new normal document on the hub server, close the last.
    onCurrentIndexChanged: {
        var previous = selectedFileUid
        if (previous !== "") {
            if (openingMark)
                openingMark = false
            else if (hcm)
                hcm.closeFile(previous, workspaceId)
        }
        selectedFileUid = ""
        hubsConnected = []
        if (currentIndex < 0 || !documents)
            return
        var state = documents.state(currentIndex)
        if (isNormal(state)) {
            selectedFileUid = String(documents.fileUid(currentIndex))
            if (hcm)
                hcm.openFile(selectedFileUid, workspaceId)
            var model = documents.documentModelByFileUid(selectedFileUid)
            hubsConnected = model ? model.hubsOnDocument : []
        }
    }

    function otherHubNames(fileUid) {
        return documents ? documents.hubConnectedExcludeHubId(fileUid, ownHubId) : ""
    }

    // A tap anywhere while a menu shows closes the menus and passes on.
    MouseArea {
        z: 100
        anchors.fill: parent
        enabled: list.menuRow >= 0
        propagateComposedEvents: true
        onPressed: {
            mouse.accepted = false
            var menu = list.menuItem
            if (menu && menu.visible && menu.contains(mapToItem(menu, mouse.x, mouse.y)))
                return
            list.closeMenus()
        }
    }

    Timer {
        interval: 30000
        repeat: true
        running: list.visible
        onTriggered: list.now = Date.now()
    }

    delegate: Item {
        id: row
        objectName: "documentRow"
        readonly property int rowState: model.state
        readonly property bool divider: rowState === DocumentModel.DOCUMENT_STATE_NONE
        readonly property bool normal: list.isNormal(rowState)
        readonly property bool uploading: rowState === DocumentModel.DOCUMENT_STATE_UPLOADING
        readonly property bool waiting: rowState === DocumentModel.DOCUMENT_STATE_WAITING
        readonly property bool processing: rowState === DocumentModel.DOCUMENT_STATE_PROCESSING
        readonly property bool failed: rowState === DocumentModel.DOCUMENT_STATE_FAILED
        readonly property bool deleting: rowState === DocumentModel.DOCUMENT_STATE_DELETING
        readonly property bool deleteFailed: rowState === DocumentModel.DOCUMENT_STATE_DELETE_FAILED
        readonly property bool current: ListView.isCurrentItem
        readonly property bool open: model.isOpen
        readonly property string fileUid: model.fileUid
        readonly property string name: model.name
        readonly property string mimeType: model.mimeType
        readonly property string url: model.url
        readonly property bool menuShown: list.menuRow === index

        width: Units.dp(Config.row.width)
        height: divider ? Units.dp(Config.row.dividerHeight) : Units.dp(Config.row.cardHeight)

        readonly property bool cancellable: uploading || waiting
        onCancellableChanged: {
            if (!cancellable && menuShown && list.menuKind === "cancel")
                list.closeMenus()
        }

        Rectangle {
            visible: row.divider
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: Units.dp(Config.row.dividerLine)
            color: Items.documentList.detailColor
            opacity: Config.row.dividerOpacity
        }

        Rectangle {
            id: card
            objectName: "card"
            visible: !row.divider
            anchors.fill: parent
            radius: Units.dp(4)
            color: row.current ? Items.documentList.selectedColor : "#ffffff"
            border.color: "#e6e6e6"

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (row.open || row.deleting || row.current)
                        return
                    list.closeMenus()
                    list.select(index)
                }
            }

            Image {
                id: icon
                objectName: "documentIcon"
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(Config.row.iconSize)
                height: width
                sourceSize: Qt.size(width, height)
                source: Icons.iconFor(row.mimeType, !row.normal).asset
            }
            Column {
                anchors.left: icon.right
                anchors.leftMargin: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "documentName"
                    width: Units.dp(row.uploading || row.failed ? Config.row.nameWidthUploading
                                    : row.processing || row.waiting ? Config.row.nameWidthWaiting
                                    : row.open ? Config.row.nameWidthOpen
                                    : row.current ? Config.row.nameWidthCurrent : Config.row.nameWidth)
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: "Montserrat"
                    font.bold: true
                    font.pixelSize: Units.dp(Config.row.nameFontSize)
                    color: Items.documentList.textColor
                }
                Text {
                    objectName: "documentDetail"
                    visible: text !== ""
                    text: {
                        // A document whose removal failed is still there: it says so in place of its details.
                        if (row.deleteFailed)
                            return qsTr(Strings.LABEL_ERROR)
                        if (row.normal) {
                            if (row.open)
                                return qsTr(Strings.LABEL_OPEN_ON_WS)
                            var type = row.mimeType
                            var kind = type === "doc" || type === "docx" ? Strings.LABEL_WORD_DOCUMENT
                                     : type === "ppt" || type === "pptx" ? Strings.LABEL_PRESENTATION
                                     : type === "xls" || type === "xlsx" ? Strings.LABEL_SPREADSHEET : Strings.LABEL_PDF
                            return qsTr(kind) + " · " + RowText.megabytes(model.size) + " MB · " + qsTr(Strings.LABEL_MB_ADDED) + " "
                                    + RowText.age(model.creationTs, list.now)
                        }
                        if (row.failed)
                            return qsTr(Strings.LABEL_UPLOAD_ERROR)
                        if (row.uploading)
                            return RowText.megabytes(model.size * model.uploadProgress / 100) + " MB of " + RowText.megabytes(model.size) + " MB"
                        if (row.processing)
                            return qsTr(Strings.LABEL_PROCESSING)
                        if (row.waiting)
                            return qsTr(Strings.LABEL_WAITING)
                        if (row.deleting)
                            return qsTr(Strings.LABEL_REMOVING)
                        return ""
                    }
                    textFormat: Text.PlainText
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(Config.row.detailFontSize)
                    color: row.failed || row.deleteFailed ? Items.documentList.errorColor : Items.documentList.detailColor
                }
            }

            Rectangle {
                objectName: "progressBar"
                visible: row.uploading || row.processing
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                height: Units.dp(Config.row.progressHeight)
                width: parent.width * Math.max(0, Math.min(100, model.uploadProgress)) / 100
                color: Items.documentList.progressColor
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(8)
                anchors.verticalCenter: parent.verticalCenter
                spacing: Units.dp(6)

                Image {
                    objectName: "cancelUploadButton"
                    visible: row.uploading || row.waiting
                    width: Units.dp(24)
                    height: width
                    sourceSize: Qt.size(width, height)
                    source: Assets.BUTTON_CANCEL_UPLOAD_NORMAL.asset
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            list.select(index)
                            list.menuRow = index
                            list.menuKind = "cancel"
                            list.menuItem = cancelMenu
                        }
                    }
                }
                HubButton {
                    objectName: "removeFailedButton"
                    visible: row.failed
                    width: Units.dp(70)
                    height: Units.dp(Config.row.buttonHeight)
                    textValue: qsTr(Strings.BUTTON_REMOVE)
                    textSize: 11
                    textLetterSpacing: 0
                    backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                    textColor: Items.ButtonSecondary.enabledState.textColor
                    onClicked: {
                        list.documents.removeDocument(row.fileUid)
                        list.deselect()
                    }
                }
                HubButton {
                    objectName: "retryButton"
                    visible: row.failed
                    width: Units.dp(70)
                    height: Units.dp(Config.row.buttonHeight)
                    textValue: qsTr(Strings.BUTTON_RETRY)
                    textSize: 11
                    textLetterSpacing: 0
                    onClicked: {
                        if (list.hcm)
                            list.hcm.retryUploadDocument(row.fileUid, list.workspaceId)
                    }
                }
                HubButton {
                    objectName: "openButton"
                    visible: row.current && row.normal && !row.open
                    width: Units.dp(70)
                    height: Units.dp(Config.row.buttonHeight)
                    textValue: qsTr(Strings.BUTTON_OPEN)
                    textSize: 11
                    textLetterSpacing: 0
                    onClicked: {
                        list.openingMark = true
                        list.openFile(row)
                        list.deselect()
                    }
                }
                Image {
                    objectName: "optionsButton"
                    visible: row.current && row.normal && !row.open
                    width: Units.dp(24)
                    height: width
                    sourceSize: Qt.size(width, height)
                    source: Assets.ICON_OPTIONS_SWITCH_NORMAL.asset
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            list.menuRow = index
                            list.menuKind = "options"
                            list.menuItem = optionsMenu
                        }
                    }
                }
                HubButton {
                    objectName: "closeButton"
                    visible: row.open
                    width: Units.dp(70)
                    height: Units.dp(Config.row.buttonHeight)
                    textValue: qsTr(Strings.BUTTON_CLOSE)
                    textSize: 11
                    textLetterSpacing: 0
                    onClicked: list.closeFile(row.fileUid)
                }
            }

            // The cancel menu over the card.
            Rectangle {
                id: cancelMenu
                objectName: "cancelMenu"
                visible: row.menuShown && list.menuKind === "cancel"
                anchors.fill: parent
                z: 200
                color: "#ffffff"
                border.color: "#e6e6e6"
                Row {
                    anchors.centerIn: parent
                    spacing: Units.dp(12)
                    HubButton {
                        objectName: "cancelMenuRemove"
                        width: Units.dp(Config.row.buttonWidth)
                        height: Units.dp(Config.row.buttonHeight)
                        textValue: qsTr(Strings.BUTTON_REMOVE)
                        textSize: 11
                        textLetterSpacing: 0
                        onClicked: {
                            list.closeMenus()
                            if (row.rowState === DocumentModel.DOCUMENT_STATE_UPLOADED)
                                list.deleteFile(row.fileUid, row.name)
                            else if (list.hcm)
                                list.hcm.cancelUploadDocument(row.fileUid)
                        }
                    }
                    HubButton {
                        objectName: "cancelMenuCancel"
                        width: Units.dp(Config.row.buttonWidth)
                        height: Units.dp(Config.row.buttonHeight)
                        textValue: qsTr(Strings.BUTTON_CANCEL)
                        textSize: 11
                        textLetterSpacing: 0
                        backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                        textColor: Items.ButtonSecondary.enabledState.textColor
                        onClicked: list.closeMenus()
                    }
                }
            }
        }

        // The options menu, below the button, or above it where the list has no room.
        Rectangle {
            id: optionsMenu
            objectName: "optionsMenu"
            visible: row.menuShown && list.menuKind === "options"
            z: 300
            width: Units.dp(Config.row.menuWidth)
            height: Units.dp(Config.row.menuHeight)
            anchors.right: parent.right
            y: row.y + row.height + height > list.contentY + list.height ? -height : row.height
            color: "#ffffff"
            border.color: "#e6e6e6"
            radius: Units.dp(4)
            Column {
                anchors.fill: parent
                anchors.margins: Units.dp(6)
                spacing: Units.dp(6)
                HubButton {
                    objectName: "downloadMenuItem"
                    width: parent.width
                    height: Units.dp(36)
                    textValue: qsTr(Strings.BUTTON_DOWNLOAD)
                    textSize: 11
                    textLetterSpacing: 0
                    onClicked: {
                        list.closeMenus()
                        list.downloadFile(row.name, row.mimeType, row.url, row.fileUid)
                    }
                }
                HubButton {
                    objectName: "removeMenuItem"
                    width: parent.width
                    height: Units.dp(36)
                    textValue: qsTr(Strings.BUTTON_REMOVE_FILE)
                    textSize: 11
                    textLetterSpacing: 0
                    onClicked: {
                        list.closeMenus()
                        if (list.hubsConnected.length < 2)
                            list.deleteFile(row.fileUid, row.name)
                        else
                            list.rejectDeleteFile(row.name, list.otherHubNames(row.fileUid))
                    }
                }
            }
        }
    }
}
