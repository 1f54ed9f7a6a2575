import QtQuick 2.15
import Canvas 1.0
import Hub 1.0
import "qrc:/components"
import "qrc:/"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/qml-document-panel/DocumentWindowAddress.js" as Address

// The document half of the canvas view: the button and the side panel of the workspace's
// documents, the file chooser for uploads and downloads, the panel's questions, and one window
// per open document, to which the hub controller's presentation signals go by file uid.
Item {
    id: host

    // The canvas view: the windows float over it, centred in it.
    property Item windowArea: parent
    // Where the panel's button sits: just above this item (the view's zoom and undo buttons).
    property Item buttonAnchor: null
    // The depth of the window in use: the canvas view sets it just below its toolbar; the others
    // lie at 0.
    property real focusedWindowZ: 0.5
    // Where the chooser and the questions go (the main window's content).
    property Item dialogParent: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.contentItem : host
    property bool locked: false

    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property var documents: typeof DOCUMENT_MODEL_LIST !== "undefined" ? DOCUMENT_MODEL_LIST : null
    readonly property var serviceManager: typeof hubServiceManager !== "undefined" ? hubServiceManager : null
    readonly property bool documentsSupport: typeof DOCUMENTS_SUPPORT !== "undefined" && !!DOCUMENTS_SUPPORT
    readonly property string ownHubId: serviceManager ? serviceManager.hubId : ""
    readonly property string ownHubName: serviceManager ? serviceManager.hubName : ""
    readonly property string workspaceId: canvasManager ? canvasManager.currentCanvasId : ""
    readonly property alias documentPanel: panel
    readonly property alias panelButton: panelButton
    // The open windows by file uid (the name other screens know it by).
    property var documentWidnows: ({})
    property var alert: null
    property var fileDialog: null
    property var requestBox: null
    // The page of a window made by a test in place of the service's page.
    property url windowPageSource: ""

    signal windowOpened(var window)

    anchors.fill: parent

    // ------------------------------------------------------------------ the panel's requests

    function openPanel() {
        if (locked)
            return
        panel.open()
    }

    function _chooser(properties, onAccepted) {
        _dropChooser()
        var made = factory.create("qrc:/components/UniversalFileDialog.qml", dialogParent, properties)
        if (!made)
            return null
        fileDialog = made
        made.accepted.connect(function (fileName, filePath, fileUrl, fileSize) { onAccepted(fileName, filePath, fileUrl) })
        made.closed.connect(function () {
            if (fileDialog === made)
                fileDialog = null
            made.destroy()
        })
        made.open()
        return made
    }

    function _dropChooser() {
        if (fileDialog) {
            var old = fileDialog
            fileDialog = null
            old.destroy()
        }
    }

    function _documentsFolder() {
        return typeof LocalFiles !== "undefined" ? String(LocalFiles.folderUrl(LocalFiles.Documents)) : "file:///tmp"
    }

    function chooseUpload() {
        return _chooser({
            nameFilters: ["*.pdf", "*.doc", "*.docx", "*.ppt", "*.pptx", "*.xls", "*.xlsx"],
            selectedNameFilter: "Document (*.pdf *.doc *.docx *.ppt *.pptx *.xls *.xlsx)",
            okButtonText: qsTr(Strings.BUTTON_ADD),
            rootFolderPath: _documentsFolder()
        }, function (fileName, filePath) {
            if (host.hcm)
                host.hcm.uploadDocument(filePath, fileName, host.workspaceId)
        })
    }

    function chooseDownload(name, mimeType, url, uid) {
        var filter = "*." + mimeType
        return _chooser({
            nameFilters: [filter],
            selectedNameFilter: "Document (" + filter + ")",
            okButtonText: qsTr(Strings.BUTTON_SAVE),
            defaultFileName: name,
            rootFolderPath: _documentsFolder()
        }, function (fileName, filePath, fileUrl) {
            if (host.hcm)
                host.hcm.downloadDocument(fileUrl, uid, host.workspaceId)
        })
    }

    // One question of the panel at a time; the answer's handler runs before it goes.
    function _ask(properties, onAnswer) {
        _dropAlert()
        var made = alertComponent.createObject(dialogParent, properties)
        if (!made)
            return null
        alert = made
        var finish = function (answered) {
            if (alert === made)
                alert = null
            made.destroy()
            if (answered)
                onAnswer()
        }
        made.cancelButtonClicked.connect(function () { finish(false) })
        made.deleteButtonClicked.connect(function () { finish(true) })
        made.replaceButtonClicked.connect(function () { finish(true) })
        return made
    }

    function _dropAlert() {
        if (alert) {
            var old = alert
            alert = null
            old.destroy()
        }
    }

    function askDelete(uid, name) {
        return _ask({ message: qsTr(Strings.TEXT_WANT_TO_REMOVE).arg(name), fileUid: uid, fileName: name }, function () {
            var others = host.documents ? String(host.documents.hubConnectedExcludeHubId(uid, host.ownHubId) || "") : ""
            if (others === "") {
                panel.deletionAccepted()
                if (host.hcm)
                    host.hcm.deleteDocument(uid, host.workspaceId)
            } else {
                host.tellCannotRemove(name, others)
            }
        })
    }

    function tellCannotRemove(fileName, hubNames) {
        return _ask({ message: qsTr(Strings.TEXT_CANNOT_REMOVE).arg(fileName).arg(hubNames), reject: true, fileName: fileName },
                    function () {})
    }

    function askReplace(fileName, filePath) {
        return _ask({ message: qsTr(Strings.TEXT_FILE_ALREADY_EXIST).arg(fileName), replace: true, fileName: fileName,
                      filePath: filePath }, function () {
            if (host.documents && host.documents.isOpenByName(fileName)) {
                host._ask({ message: qsTr(Strings.TEXT_FILENAME_IN_USE).arg(fileName), reject: true }, function () {})
                return
            }
            if (host.hcm)
                host.hcm.uploadDocument(filePath, fileName, host.workspaceId, true)
        })
    }

    // ------------------------------------------------------------------ windows

    function windowFor(uid) {
        return documentWidnows[uid] || null
    }

    function _otherBoardHub() {
        var hub = canvasManager ? canvasManager.hubConnectedExcludeHubId(ownHubId) : null
        return hub && hub.hubId && hub.hubName ? hub : null
    }

    function _announce(opening, uid) {
        var hub = _otherBoardHub()
        if (!hub || !hcm)
            return
        if (opening)
            hcm.openingFile(hub.hubId, workspaceId, uid)
        else
            hcm.closingFile(hub.hubId, workspaceId, uid)
    }

    function _address(url, watching) {
        return Address.windowAddress(url, Address.runStamp(), ownHubName, workspaceId, ownHubId, watching)
    }

    // A window for the document; watching a presenter when watchHubId is given.
    function openWindow(model, watchHubId) {
        if (!model || !model.fileUid)
            return null
        var uid = model.fileUid
        var existing = windowFor(uid)
        if (existing) {
            existing.restore()
            focusWindow(existing)
            return existing
        }
        if (documents)
            documents.setIsOpenByFileUid(uid, true)
        var watching = watchHubId !== undefined && watchHubId !== ""
        if (watching && hcm)
            hcm.openFile(uid, workspaceId)
        _announce(true, uid)
        var properties = {
            documentUri: _address(model.url, watching), title: model.name, mimeType: model.mimeType, uid: uid,
            initAsWhatching: watching, hubIdToWatch: watching ? watchHubId : ""
        }
        if (String(windowPageSource) !== "")
            properties.pageSource = windowPageSource
        var made = windowComponent.createObject(windowArea, properties)
        if (!made)
            return null
        made.x = Math.max(0, (windowArea.width - made.width) / 2)
        made.y = Math.max(0, (windowArea.height - made.height) / 2)
        var windows = documentWidnows
        windows[uid] = made
        documentWidnows = windows
        made.closeWindow.connect(function () { host.closeWindow(uid) })
        made.focusOnDocument.connect(function () { host.focusWindow(made) })
        focusWindow(made)
        windowOpened(made)
        return made
    }

    function closeWindow(uid) {
        var made = windowFor(uid)
        if (!made)
            return
        if (hcm)
            hcm.closeFile(uid, workspaceId)
        if (documents)
            documents.setIsOpenByFileUid(uid, false)
        if (hcm) {
            if (made.isInviting)
                hcm.cancelInviteToFile()
            if (made.isPresenting)
                hcm.stopFilePresentation(made.connectedHubId, workspaceId, uid, made.title)
            if (made.isWatching)
                hcm.leaveFilePresentation(made.connectedHubId, workspaceId, uid, made.title)
        }
        _announce(false, uid)
        var windows = documentWidnows
        delete windows[uid]
        documentWidnows = windows
        made.destroy()
    }

    function focusWindow(made) {
        for (var uid in documentWidnows)
            documentWidnows[uid].z = 0
        made.z = focusedWindowZ
    }

    function _route(signalName, uid, action) {
        var made = windowFor(uid)
        if (!made) {
            console.warn(signalName + ", No document window for received file uid", uid)
            return
        }
        action(made)
    }

    // ------------------------------------------------------------------ presentation invitations

    function showFileInvitation(inviterId, inviterName, uid, fileName) {
        _dropRequestBox()
        var made = requestComponent.createObject(dialogParent, {
            hubName: inviterName, hubId: inviterId,
            incomingRequestText: qsTr(Strings.TEXT_PRESENT_DOCUMENT) + ":\n" + fileName
        })
        if (!made)
            return null
        requestBox = made
        made.accepted.connect(function () { host.acceptFileInvitation(inviterId, uid) })
        made.rejected.connect(function () {
            host._dropRequestBox()
            if (host.hcm)
                host.hcm.rejectInviteToFile()
        })
        made.noticeOver.connect(function () {
            if (host.requestBox === made)
                host._dropRequestBox()
        })
        return made
    }

    // The shown invitation can no longer be answered: the person is told so in its place, for a
    // moment, before it goes.
    function expireFileInvitation() {
        if (requestBox)
            requestBox.expire()
    }

    function _dropRequestBox() {
        if (requestBox) {
            var old = requestBox
            requestBox = null
            old.destroy()
        }
    }

    // The watching window opens only for an acceptance that went to the inviter. One that did not
    // (the invitation ran out or was withdrawn meanwhile, or the send failed) leaves this hub out
    // of the presentation, and the invitation is shown as expired.
    function acceptFileInvitation(inviterId, uid) {
        if (!hcm || !hcm.acceptInviteToFile()) {
            expireFileInvitation()
            return null
        }
        _dropRequestBox()
        var made = windowFor(uid)
        if (made) {
            made.acceptInvitation(inviterId)
            made.restore()
            return made
        }
        var model = documents ? documents.documentModelByFileUid(uid) : null
        if (!model) {
            console.warn("AcceptInviteToFile, No document for received file uid", uid)
            return null
        }
        return openWindow(model, inviterId)
    }

    // ------------------------------------------------------------------ items

    ScreenFactory {
        id: factory
    }

    // A touch on the canvas beside the open panel closes it, and goes on to the canvas.
    MouseArea {
        objectName: "documentPanelOutside"
        anchors.fill: parent
        anchors.rightMargin: panel.width
        enabled: panel.state === "open"
        onPressed: {
            panel.close()
            mouse.accepted = false
        }
    }

    Rectangle {
        id: panelButton
        objectName: "documentPanelButton"
        visible: host.documentsSupport
        enabled: !host.locked
        opacity: enabled ? 1 : 0.4
        width: Units.dp(Items.wsButtonDocument.width)
        height: Units.dp(Items.wsButtonDocument.height)
        radius: Units.dp(Items.wsButtonDocument.radius)
        color: buttonArea.pressed ? Items.wsButtonDocument.pressedColor : Items.wsButtonDocument.backgroundColor
        x: host.width - width - Units.dp(Items.wsButtonDocument.rightMargin)
        y: host.buttonAnchor ? host.buttonAnchor.mapToItem(host, 0, 0).y - height - Units.dp(12)
                             : host.height - height - Units.dp(Items.wsButtonDocument.bottomMargin)
        Image {
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            sourceSize: Qt.size(width, height)
            source: buttonArea.pressed ? Assets.BUTTON_OPEN_DOCUMENT_PANEL_PRESSED.asset : Assets.BUTTON_OPEN_DOCUMENT_PANEL_NORMAL.asset
        }
        MouseArea {
            id: buttonArea
            anchors.fill: parent
            onClicked: host.openPanel()
        }
    }

    DocumentPanel {
        id: panel
        objectName: "documentPanel"
        z: 10
        visible: host.documentsSupport
        documents: host.documentsSupport ? host.documents : null
        onUploadDocument: host.chooseUpload()
        onDownloadDocument: host.chooseDownload(name, mimeType, url, uid)
        onOpenDocument: host.openWindow(fileModel)
        onCloseDocument: host.closeWindow(uid)
        onDeleteDocument: host.askDelete(uid, name)
        onRejectDeleteDocument: host.tellCannotRemove(fileName, hubName)
        onUploadFileAlreadyExists: host.askReplace(fileName, filePath)
    }

    Component {
        id: windowComponent
        DocumentWindow {}
    }

    Component {
        id: alertComponent
        DocumentModalAlert {}
    }

    Component {
        id: requestComponent
        Item {
            id: layer
            property alias hubName: box.hubName
            property alias hubId: box.hubId
            property alias incomingRequestText: box.incomingRequestText
            // The box has given way to the expiry notice; the layer still covers the board.
            property bool expired: false
            readonly property alias expiryTimer: expiryTimer
            signal accepted()
            signal rejected()
            // The expiry notice has been shown long enough.
            signal noticeOver()

            function expire() {
                if (expired)
                    return
                expired = true
                expiryTimer.start()
            }

            anchors.fill: parent
            z: 900
            MouseArea { anchors.fill: parent; onWheel: wheel.accepted = true }
            HubIncomingRequestBox {
                id: box
                objectName: "fileInvitationBox"
                anchors.centerIn: parent
                visible: !layer.expired
                onAccepted: layer.accepted()
                onRejected: layer.rejected()
            }
            Rectangle {
                objectName: "fileInvitationExpired"
                anchors.centerIn: parent
                visible: layer.expired
                width: box.width
                height: Units.dp(160)
                radius: box.radius
                color: box.color
                Text {
                    anchors.centerIn: parent
                    text: qsTr(Strings.TEXT_INVITATION_EXPIRED)
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(36)
                    font.bold: true
                }
            }
            MyTimer {
                id: expiryTimer
                interval: 2000
                repeat: false
                onTriggered: layer.noticeOver()
            }
        }
    }

    Connections {
        target: host.documentsSupport ? host.hcm : null
        ignoreUnknownSignals: true
        function onInviteToFileReceived(emisor, receiver, emisorName, workspaceId, fileUuid, fileName) {
            if (receiver !== host.ownHubId || workspaceId !== host.workspaceId)
                return
            host.showFileInvitation(emisor, emisorName, fileUuid, fileName)
        }
        function onInviteToFileTimeout(fileUid) {
            if (host.requestBox) {
                host.expireFileInvitation()
                return
            }
            host._route("InviteToFileTimeout", fileUid, function (made) { made.cancelInvitation() })
        }
        function onInviteToFileAccepted(fileUid, hubId) {
            host._route("InviteToFileAccepted", fileUid, function (made) { made.inviteAccepted(hubId) })
        }
        function onInviteToFileRejected(fileUid, hubId) {
            host._route("InviteToFileRejected", fileUid, function (made) { made.invitationRejected() })
        }
        function onInviteToFileCanceled(fileUid, hubId) { host._dropRequestBox() }
        function onStopPresenting(fileUuid) {
            host._route("StopPresenting", fileUuid, function (made) { made.stopPresenting() })
        }
        function onLeavePresenting(fileUuid) {
            host._route("LeavePresenting", fileUuid, function (made) { made.leavePresenting() })
        }
        function onOpeningFileReceived(hubId, fileUuid) {
            host._route("OpeningFileReceived", fileUuid, function (made) { made.otherHubOpeningDocument(hubId) })
        }
        function onClosingFileReceived(hubId, fileUuid) {
            host._route("ClosingFileReceived", fileUuid, function (made) { made.otherHubClosingDocument() })
        }
        function onNewHubWorkspaceLeft(workspaceId, hubId, hubName) {
            for (var uid in host.documentWidnows) {
                var made = host.documentWidnows[uid]
                if (made.openingHubId === hubId)
                    made.otherHubClosingDocument()
                if (made.connectedHubId === hubId) {
                    if (made.isPresenting)
                        made.stopPresenting()
                    else if (made.isWatching)
                        made.leavePresenting()
                }
            }
        }
    }

    // The chooser and the questions live over the main window; they go with the canvas view.
    Component.onDestruction: {
        _dropChooser()
        _dropAlert()
        _dropRequestBox()
    }
}
