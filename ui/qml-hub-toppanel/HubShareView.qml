import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config
import "qrc:/components/FileNames.js" as Names

// The sharing panel: the workspace's other hub and the invitation, and the export of the active
// board or of all boards as a PDF, saved into a folder or sent by e-mail. Export names come from
// board and workspace names that other hubs can set, so they are made safe before they join a
// folder; the PDF of an e-mail is a private temporary file that the controller removes once the
// share has ended.
Item {
    id: view

    property var whiteboard: null
    property var workspaceModel: null
    // Where the forms go (the main window's content), and the chooser of the PDF's folder.
    property Item formParent: parent
    property var pdfFileDialog: null

    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property string ownHubId: typeof hubServiceManager !== "undefined" && hubServiceManager ? hubServiceManager.hubId : ""
    readonly property var activeBoard: workspaceModel ? workspaceModel.activeBoard : null
    readonly property int boardCount: workspaceModel ? workspaceModel.boardNames().length : 0
    readonly property bool sendingPDF: pdfSection.state === "sending"
    readonly property bool downloadingPDF: pdfSection.state === "downloading"
    readonly property bool exportBusy: pdfSection.working
    readonly property int connectedHubs: canvasManager && canvasManager.connectedHubs ? Math.max(0, canvasManager.connectedHubs.length - 1) : 0
    readonly property int maxConnectedHubs: 1
    readonly property alias pdfSection: pdfSection
    property var sharePDFModal: null
    property var downloadPDFModal: null
    property bool opened: false

    signal inviteClicked()

    visible: opacity > 0
    opacity: opened ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Config.shareView.fadeMs } }
    width: Units.dp(Config.shareView.width)
    height: content.height + 2 * Units.dp(Config.shareView.padding)

    // The forms live over the main window; they go with the panel.
    Component.onDestruction: {
        _dropSendForm()
        _dropDownloadForm()
    }

    function open() { opened = true }
    function close() { opened = false }

    // The file name of an export: all boards: the workspace's name; the current board: the
    // board's name, "-" and the workspace's name; made safe for a folder in both cases.
    function exportFileName(allBoards) {
        var workspace = canvasManager ? canvasManager.currentCanvasName : ""
        var board = activeBoard ? activeBoard.name : ""
        return Names.exportName(allBoards ? workspace : board + "-" + workspace, ".pdf", "Workspace")
    }

    function exportPages(allBoards) {
        if (!workspaceModel)
            return []
        if (allBoards)
            return workspaceModel.thumbsnailsPaths()
        return activeBoard ? [activeBoard.thumbsnailLocalPath] : []
    }

    // The active board's picture is drawn afresh first; the export starts once it is there.
    function _refreshThen(start) {
        if (!whiteboard || !activeBoard) {
            start()
            return
        }
        var handler = function () {
            whiteboard.exportedAsImage.disconnect(handler)
            start()
        }
        whiteboard.exportedAsImage.connect(handler)
        whiteboard.saveAsImage(Qt.size(1920, 1080), activeBoard.uuid)
    }

    function openSendForm() {
        if (exportBusy)
            return
        if (sharePDFModal)
            sharePDFModal.destroy()
        sharePDFModal = sendFormComponent.createObject(formParent, { boardName: activeBoard ? activeBoard.name : "", boardCount: boardCount })
    }

    function openDownloadForm() {
        if (exportBusy)
            return
        if (downloadPDFModal)
            downloadPDFModal.destroy()
        downloadPDFModal = downloadFormComponent.createObject(formParent, { boardName: activeBoard ? activeBoard.name : "", boardCount: boardCount })
    }

    function _dropSendForm() {
        if (sharePDFModal)
            sharePDFModal.destroy()
        sharePDFModal = null
    }

    function _dropDownloadForm() {
        if (downloadPDFModal)
            downloadPDFModal.destroy()
        downloadPDFModal = null
    }

    function sendByEmail(address, senderName, message, allBoards) {
        if (!whiteboard || !hcm)
            return
        var name = exportFileName(allBoards)
        pdfSection.emailAddress = address
        pdfSection.message = message
        pdfSection.fileName = name
        pdfSection.senderName = senderName
        pdfSection.state = "sending"
        _dropSendForm()
        open()
        _refreshThen(function () {
            if (pdfSection.state !== "sending")
                return
            var path = hcm.newSharePdfPath()
            if (path === "") {
                pdfSection.state = "failed-sending"
                return
            }
            whiteboard.saveAsPDF(Names.fileUrl(path), exportPages(allBoards))
        })
    }

    // The chooser picks the folder; the default name is the export's name, and a file of that
    // name is replaced only after the chooser's question.
    function chooseFolder(allBoards) {
        var dialog = pdfFileDialog
        // The main window makes its file choosers on their first use.
        if (!dialog && typeof mainWindow !== "undefined" && mainWindow && mainWindow.makeFileDialog)
            dialog = mainWindow.makeFileDialog("exportToPDF")
        if (!dialog)
            return
        dialog.rootFolderPath = String(LocalFiles.folderUrl(LocalFiles.Documents))
        dialog.okButtonText = qsTr(Strings.BUTTON_EXPORT_PDF)
        dialog.defaultFileName = exportFileName(allBoards)
        var onAccepted = function () {
            disconnect()
            if (downloadPDFModal)
                downloadPDFModal.pdfFile = dialog.fileUrl
            saveIntoFolder(dialog.fileUrl, allBoards)
        }
        var onRejected = function () { disconnect() }
        var disconnect = function () {
            dialog.accepted.disconnect(onAccepted)
            dialog.rejected.disconnect(onRejected)
        }
        dialog.accepted.connect(onAccepted)
        dialog.rejected.connect(onRejected)
        dialog.open()
    }

    function saveIntoFolder(fileUrl, allBoards) {
        if (!whiteboard || String(fileUrl) === "")
            return
        pdfSection.state = "downloading"
        _dropDownloadForm()
        open()
        _refreshThen(function () {
            if (pdfSection.state === "downloading")
                whiteboard.saveAsPDF(fileUrl, exportPages(allBoards))
        })
    }

    Connections {
        target: view.whiteboard
        ignoreUnknownSignals: true
        function onExportToPDFCompleted(filePath) {
            if (pdfSection.state === "sending") {
                view.hcm.sendWorkspaceViaEmail(view.canvasManager ? view.canvasManager.currentCanvasId : "", filePath,
                                               pdfSection.emailAddress, pdfSection.message, pdfSection.fileName,
                                               pdfSection.senderName)
            } else if (pdfSection.state === "downloading") {
                pdfSection.state = "downloaded"
            }
        }
        function onExportToPDFFailed() {
            if (pdfSection.state === "sending") {
                // The private file reserved for this e-mail will not be sent.
                if (view.hcm)
                    view.hcm.cancelSendWorkspaceViaEmail()
                pdfSection.state = "failed-sending"
            }
            else if (pdfSection.state === "downloading")
                pdfSection.state = "failed-downloading"
        }
    }

    Connections {
        target: view.hcm
        ignoreUnknownSignals: true
        function onShareWorkspaceUploaded() {
            if (pdfSection.state === "sending")
                pdfSection.state = "uploaded"
        }
        function onShareWorkspaceCompleted() {
            if (pdfSection.state === "sending" || pdfSection.state === "uploaded")
                pdfSection.state = "sent"
        }
        function onShareWorkspaceFailed() {
            if (pdfSection.state === "sending" || pdfSection.state === "uploaded")
                pdfSection.state = "failed-sending"
        }
    }

    Component {
        id: sendFormComponent
        HubSendPDFForm {
            onCancelClicked: view._dropSendForm()
            onSendClicked: view.sendByEmail(emailAddress, senderName, message, allBoards)
        }
    }

    Component {
        id: downloadFormComponent
        HubDownloadAsPDF {
            onCancelClicked: view._dropDownloadForm()
            onChooseFolderClicked: view.chooseFolder(exportAll)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Units.dp(Config.shareView.radius)
        color: Config.shareView.backgroundColor
    }
    // Presses on the panel stay on it.
    MouseArea { anchors.fill: parent }

    Column {
        id: content
        x: Units.dp(Config.shareView.padding)
        y: Units.dp(Config.shareView.padding)
        width: parent.width - 2 * x
        spacing: Units.dp(Config.shareView.spacing)

        HubSendInvitation {
            id: invitation
            objectName: "invitation"
            workspaceModel: view.workspaceModel
            connectedHubs: view.connectedHubs
            maxConnectedHubs: view.maxConnectedHubs
            inviteStatus: view.hcm && view.hcm.workspaceInviteStatus !== undefined ? view.hcm.workspaceInviteStatus : -1
            invitedHubName: view.hcm && view.hcm.invitehubnameOtherpeer !== undefined ? view.hcm.invitehubnameOtherpeer : ""
            ownHubId: view.ownHubId
            onInviteClicked: view.inviteClicked()
            onCancelInviteClicked: {
                if (view.hcm)
                    view.hcm.cancelInvite()
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Config.shareView.separatorColor
        }
        HubShareViewExportPDF {
            id: pdfSection
            objectName: "pdfSection"
            onCancelDownloadPDF: {
                if (view.whiteboard)
                    view.whiteboard.cancelExportToPDF()
            }
            onCancelSendPDF: {
                if (view.whiteboard)
                    view.whiteboard.cancelExportToPDF()
                if (view.hcm)
                    view.hcm.cancelSendWorkspaceViaEmail()
            }
        }
        Row {
            spacing: Units.dp(Config.shareView.spacing)
            HubButton {
                objectName: "sendViaEmailButton"
                textSize: 11
                textLetterSpacing: 0
                width: Units.dp(Config.shareView.emailButtonWidth)
                height: Units.dp(Config.shareView.buttonHeight)
                textValue: qsTr(Strings.BUTTON_SEND_VIA_EMAIL)
                enabled: pdfSection.state === "idle"
                onClicked: view.openSendForm()
            }
            HubButton {
                objectName: "downloadButton"
                textSize: 11
                textLetterSpacing: 0
                width: Units.dp(Config.shareView.downloadButtonWidth)
                height: Units.dp(Config.shareView.buttonHeight)
                textValue: qsTr(Strings.BUTTON_DOWNLOAD)
                enabled: pdfSection.state === "idle"
                onClicked: view.openDownloadForm()
            }
        }
    }
}
