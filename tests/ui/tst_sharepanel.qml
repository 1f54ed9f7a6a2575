import QtQuick 2.15
import QtTest 1.15
import Hub 1.0
import "qrc:/components"
import "qrc:/qml-hub-toppanel"

// The sharing panel over the recording controller and a recording whiteboard: export names made
// safe from hostile board and workspace names, the e-mail export into a private temporary file
// with the address as checked, the save into a folder through the file chooser (its question
// before a file is replaced), the states of the PDF section with cancelling and failures, and the
// invitation section; and pictures of them.
Item {
    id: root
    width: 1920
    height: 1080

    QtObject {
        id: board1
        property string name: "Board 1"
        property string uuid: "3f1c2a9e-0000-4000-8000-000000000001"
        property string thumbsnailLocalPath: "/tmp/board-1.png"
    }
    QtObject {
        id: board2
        property string name: "Roadmap"
        property string uuid: "3f1c2a9e-0000-4000-8000-000000000002"
        property string thumbsnailLocalPath: "/tmp/board-2.png"
    }
    QtObject {
        id: presenceOwn
        property string hubId: "1234567"
        property string hubName: "Boardroom 3"
        property int activeBoard: 0
    }
    QtObject {
        id: presenceOther
        property string hubId: "7654321"
        property string hubName: "<b>Lab</b> & Co"
        property int activeBoard: 1
    }
    QtObject {
        id: workspace
        property var activeBoard: board1
        property int activeBoardNumber: 0
        property var presencesToQml: []
        function boardNames() { return [board1.name, board2.name] }
        function thumbsnailsPaths() { return [board1.thumbsnailLocalPath, board2.thumbsnailLocalPath] }
        function getBoardByIndex(index) { return index === 0 ? board1 : index === 1 ? board2 : null }
    }

    Component {
        id: viewComponent
        HubShareView {
            x: root.width - width - 15
            y: 105
            formParent: root
        }
    }
    QtObject {
        id: fakeBoardHost
        property string boardScreenState: "initial"
        function startNewCall() { callLog.record("boardHost.startNewCall", [boardScreenState]) }
    }
    Component {
        id: topPanelComponent
        HubTopPanel {
            anchors.right: parent.right
            anchors.rightMargin: 15
            y: 20
            boardHost: fakeBoardHost
        }
    }
    Component {
        id: dialogComponent
        UniversalFileDialog {}
    }

    UiTestCase {
        id: testCase
        name: "SharePanel"
        when: windowShown

        property var view: null
        property var whiteboard: null
        property var dialog: null
        property string privatePdf: "/tmp/tessary-private/share-Ab12Cd.pdf"

        function init() {
            callLog.clear()
            CANVAS_MANAGER.currentCanvasId = "ws-9"
            CANVAS_MANAGER.currentCanvasName = "Team"
            CANVAS_MANAGER.connectedHubs = [{ hubId: "1234567" }]
            hubConnectionManager.workspaceInviteStatus = -1
            hubConnectionManager.invitehubnameOtherpeer = ""
            hubConnectionManager.sharePdfPath = privatePdf
            workspace.presencesToQml = []
            board1.name = "Board 1"
            whiteboard = createTemporaryObject(Qt.createComponent("qrc:/fakes/board/FakeWhiteboard.qml"), root)
            dialog = createTemporaryObject(dialogComponent, root, { nameFilters: ["*.pdf"] })
            view = createTemporaryObject(viewComponent, root, { whiteboard: whiteboard, workspaceModel: workspace, pdfFileDialog: dialog })
            view.open()
            tryCompare(view, "opacity", 1)
        }

        function part(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function section() { return view.pdfSection }

        function typeInto(field, text) {
            field.input.forceActiveFocus()
            field.input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function exportNameRules(name) {
            verify(/\.pdf$/.test(name), name)
            verify(!/[\/\\\u0000-\u001f]/.test(name), name)
            verify(name.charAt(0) !== ".", name)
            verify(!/^(PRN|AUX|CLOCK\$|NUL|CON|COM[0-9]|LPT[0-9])(\..*)?$/.test(name), name)
            verify(unescape(encodeURIComponent(name)).length <= 200, name.length)
        }

        function test_exportNames_data() {
            return [
                { tag: "current board", board: "Board 1", workspace: "Team", all: false, name: "Board 1-Team.pdf" },
                { tag: "all boards", board: "Board 1", workspace: "Team", all: true, name: "Team.pdf" },
                { tag: "a path out of the folder", board: "x", workspace: "../../etc/cron.d/job", all: true, name: "_.._etc_cron.d_job.pdf" },
                { tag: "leading dots and blanks", board: "", workspace: " ..hidden", all: true, name: "hidden.pdf" },
                { tag: "a device name", board: "", workspace: "CON", all: true, name: "_CON.pdf" },
                { tag: "control characters and quotes", board: "a\u0001b", workspace: "c\"d|e", all: false, name: "a_b-c_d_e.pdf" },
                { tag: "nothing left", board: "", workspace: "...", all: true, name: "Workspace.pdf" },
                { tag: "very long", board: "", workspace: new Array(400).join("ü"), all: true },
                { tag: "emoji at the cut", board: "", workspace: new Array(120).join("\ud83d\ude00"), all: true }
            ]
        }

        function test_exportNames(data) {
            board1.name = data.board
            CANVAS_MANAGER.currentCanvasName = data.workspace
            var name = view.exportFileName(data.all)
            exportNameRules(name)
            if (data.name !== undefined)
                compare(name, data.name)
            verify(!/[\ud800-\udbff]\.pdf$/.test(name), "no half character before the extension")
        }

        function openSendForm() {
            mouseClick(part(view, "sendViaEmailButton"))
            var form = view.sharePDFModal
            verify(form !== null)
            compare(form.parent, root)
            return form
        }

        function test_sendByEmail() {
            var form = openSendForm()
            var send = part(form, "sendButton")
            verify(!send.enabled, "no address, no name")
            typeInto(part(form, "emailField"), "  ada@example.com ")
            verify(!send.enabled, "no name")
            typeInto(part(form, "senderField"), "Ada")
            typeInto(part(form, "messageField"), "Minutes of today")
            verify(send.enabled)
            mouseClick(send)
            compare(view.sharePDFModal, null, "the form goes")
            compare(section().state, "sending")
            verify(!part(view, "sendViaEmailButton").enabled)
            verify(!part(view, "downloadButton").enabled)
            compare(callLog.lastArguments("whiteboard.saveAsImage"), [1920, 1080, board1.uuid])
            compare(callLog.count("whiteboard.saveAsPDF"), 0, "the export waits for the board's picture")
            tryVerify(function () { return callLog.count("whiteboard.saveAsPDF") === 1 })
            compare(callLog.count("hubConnectionManager.newSharePdfPath"), 1)
            verify(callLog.indexOf("hubConnectionManager.newSharePdfPath") > callLog.indexOf("whiteboard.saveAsImage"))
            var pdf = callLog.lastArguments("whiteboard.saveAsPDF")
            compare(pdf[0], "file://" + privatePdf, "the PDF goes to the private temporary file")
            compare(pdf[1], [board1.thumbsnailLocalPath])
            whiteboard.exportToPDFCompleted(privatePdf)
            compare(callLog.lastArguments("hubConnectionManager.sendWorkspaceViaEmail"),
                    ["ws-9", privatePdf, "ada@example.com", "Minutes of today", "Board 1-Team.pdf", "Ada"])
            hubConnectionManager.shareWorkspaceUploaded("ada@example.com")
            compare(section().state, "uploaded")
            verify(part(section(), "crossButton").visible)
            verify(!part(section(), "crossButton").enabled, "a finishing upload cannot be cancelled")
            compare(part(section(), "crossButton").opacity, 0.4)
            hubConnectionManager.shareWorkspaceCompleted("ada@example.com")
            compare(section().state, "sent")
            compare(part(section(), "statusText").text, "Send PDF Finished")
            compare(part(section(), "backToIdle").interval, 2000)
            tryCompare(section(), "state", "idle", 4000)
            verify(part(view, "sendViaEmailButton").enabled)
        }

        function test_invalidAddress_data() {
            return [
                { tag: "two addresses", address: "ada@example.com, eve@example.net" },
                { tag: "a name before it", address: "Ada <ada@example.com>" },
                { tag: "text after it", address: "ada@example.com x" },
                { tag: "no domain", address: "ada@" }
            ]
        }

        function test_invalidAddress(data) {
            var form = openSendForm()
            typeInto(part(form, "emailField"), data.address)
            typeInto(part(form, "senderField"), "Ada")
            mouseClick(part(form, "sendButton"))
            verify(form.invalidAddressShown)
            compare(part(form, "invalidAddress").messageText, "Invalid email address, please check and try again")
            compare(view.sharePDFModal, form, "the form stays")
            compare(section().state, "idle")
            compare(callLog.count("whiteboard.saveAsImage"), 0)
        }

        function test_formLimits() {
            var form = openSendForm()
            var name = part(form, "senderField")
            name.text = new Array(150).join("n")
            compare(name.text.length, 100)
            var message = part(form, "messageField")
            message.text = new Array(300).join("m")
            compare(message.text.length, 250)
            // A press outside the form cancels it.
            mouseClick(root, 10, 10)
            compare(view.sharePDFModal, null)
        }

        function startSending() {
            view.sendByEmail("ada@example.com", "Ada", "", true)
            tryVerify(function () { return callLog.count("whiteboard.saveAsPDF") === 1 })
            compare(callLog.lastArguments("whiteboard.saveAsPDF")[1], [board1.thumbsnailLocalPath, board2.thumbsnailLocalPath])
        }

        function test_cancelSending() {
            startSending()
            mouseClick(part(section(), "crossButton"))
            compare(section().state, "idle")
            compare(callLog.count("whiteboard.cancelExportToPDF"), 1)
            compare(callLog.count("hubConnectionManager.cancelSendWorkspaceViaEmail"), 1)
        }

        function test_failures_data() {
            return [
                { tag: "export failed while sending", send: true, fail: function () { whiteboard.exportToPDFFailed() }, state: "failed-sending",
                  text: "Sending PDF failed. Please try again.", discarded: 1 },
                { tag: "share failed", send: true, fail: function () { hubConnectionManager.shareWorkspaceFailed("ada@example.com") },
                  state: "failed-sending", text: "Sending PDF failed. Please try again.", discarded: 0 },
                { tag: "export failed while saving", send: false, fail: function () { whiteboard.exportToPDFFailed() },
                  state: "failed-downloading", text: "Downloading PDF failed. Please try again.", discarded: 0 }
            ]
        }

        function test_failures(data) {
            if (data.send)
                startSending()
            else
                view.saveIntoFolder("file:///tmp/Team.pdf", true)
            data.fail()
            compare(section().state, data.state)
            compare(part(section(), "statusText").text, data.text)
            // A PDF that was never made for the e-mail is not kept for it (the share itself
            // removes its own when it fails).
            compare(callLog.count("hubConnectionManager.cancelSendWorkspaceViaEmail"), data.discarded)
            wait(50)
            compare(section().state, data.state, "a failure stays")
            verify(!part(view, "downloadButton").enabled)
            mouseClick(part(section(), "crossButton"))
            compare(section().state, "idle")
            compare(callLog.count("whiteboard.cancelExportToPDF"), 0)
        }

        function test_saveIntoFolder_data() {
            return [ { tag: "a new file", existing: false }, { tag: "over a file, after the question", existing: true } ]
        }

        function test_saveIntoFolder(data) {
            var documents = String(LocalFiles.folderUrl(LocalFiles.Documents))
            var target = documents.slice(7) + "/Team.pdf"
            if (data.existing)
                verify(testSupport.writeFile(target, "an older export"))
            mouseClick(part(view, "downloadButton"))
            var form = view.downloadPDFModal
            verify(form !== null)
            mouseClick(part(form, "allBoardsBox"))
            verify(form.exportAll)
            mouseClick(part(form, "allBoardsBox"))
            verify(form.exportAll, "a selected box ignores presses")
            mouseClick(part(form, "chooseFolderButton"))
            tryCompare(dialog, "opened", true)
            compare(dialog.rootFolderPath, documents)
            compare(dialog.okButtonText, "Download now")
            compare(dialog.fileName, "Team.pdf")
            mouseClick(findChild(dialog.contentItem, "confirmButton"))
            if (data.existing) {
                compare(dialog.message.messageText, "File name already exists. Do you want to overwrite it?")
                compare(callLog.count("whiteboard.saveAsImage"), 0, "nothing is written before the answer")
                var ok = findChild(dialog.message, "messageOkButton")
                waitForItemPolished(ok.parent)
                mouseClick(ok)
            }
            tryCompare(dialog, "visible", false)
            compare(section().state, "downloading")
            compare(view.downloadPDFModal, null)
            tryVerify(function () { return callLog.count("whiteboard.saveAsPDF") === 1 })
            compare(callLog.lastArguments("whiteboard.saveAsPDF"), [documents + "/Team.pdf", [board1.thumbsnailLocalPath, board2.thumbsnailLocalPath]])
            compare(callLog.count("hubConnectionManager.newSharePdfPath"), 0)
            whiteboard.exportToPDFCompleted(target)
            compare(section().state, "downloaded")
            compare(callLog.count("hubConnectionManager.sendWorkspaceViaEmail"), 0)
            tryCompare(section(), "state", "idle", 4000)
        }

        function test_cancelSaving() {
            view.saveIntoFolder("file:///tmp/Team.pdf", false)
            mouseClick(part(section(), "crossButton"))
            compare(section().state, "idle")
            compare(callLog.count("whiteboard.cancelExportToPDF"), 1)
            compare(callLog.count("hubConnectionManager.cancelSendWorkspaceViaEmail"), 0)
        }

        function test_invitation() {
            var invitation = part(view, "invitation")
            compare(invitation.state, "idle")
            compare(part(invitation, "connectedHeader").text, "Connected Workspaces (0 OF 1)")
            var invited = signalSpyFor(view, "inviteClicked")
            mouseClick(part(invitation, "inviteButton"))
            compare(invited.count, 1)

            hubConnectionManager.invitehubnameOtherpeer = "<i>Lab</i>"
            hubConnectionManager.workspaceInviteStatus = 1
            compare(invitation.state, "inviting")
            compare(part(invitation, "invitedHubName").text, "<i>Lab</i>")
            compare(part(invitation, "invitedHubName").textFormat, Text.PlainText)
            mouseClick(part(invitation, "cancelInviteLink"))
            compare(callLog.count("hubConnectionManager.cancelInvite"), 1)

            CANVAS_MANAGER.connectedHubs = [{ hubId: "1234567" }, { hubId: "7654321" }]
            workspace.presencesToQml = [presenceOwn, presenceOther]
            compare(invitation.state, "accepted")
            compare(part(invitation, "connectedHeader").text, "Connected Workspaces (1 OF 1)")
            compare(part(invitation, "hubName").text, "<b>Lab</b> & Co")
            compare(part(invitation, "hubName").textFormat, Text.PlainText)
            compare(part(invitation, "hubBoard").text, "On Roadmap")
            presenceOther.activeBoard = 0
            workspace.presencesToQml = [presenceOwn, presenceOther]
            compare(part(invitation, "hubBoard").text, "On this board")
            presenceOther.activeBoard = 1
        }

        function test_topPanel_data() {
            return [
                { tag: "no call", call: -1, minimized: false, ongoing: false, videoEnabled: true, spinner: false },
                { tag: "calling", call: 1, minimized: false, ongoing: false, videoEnabled: false, spinner: true },
                { tag: "connecting", call: 3, minimized: false, ongoing: false, videoEnabled: false, spinner: true },
                { tag: "connected, view shown", call: 4, minimized: false, ongoing: false, videoEnabled: false, spinner: false },
                { tag: "connected, view minimized", call: 4, minimized: true, ongoing: true, videoEnabled: false, spinner: false }
            ]
        }

        function test_topPanel(data) {
            hubConnectionManager.callStatus = data.call
            var top = createTemporaryObject(topPanelComponent, root, { whiteboard: whiteboard, workspaceModel: workspace,
                                                                       callViewMinimized: data.minimized })
            var ongoing = part(top, "callOngoingButton")
            var video = part(top, "videoCallButton")
            compare(ongoing.visible, data.ongoing)
            compare(video.enabled, data.videoEnabled)
            compare(String(video.leftSpinnerIconSource) !== "", data.spinner)
            if (data.ongoing) {
                var restore = signalSpyFor(top, "restoreCallView")
                mouseClick(ongoing)
                compare(restore.count, 1)
            }
            if (data.videoEnabled) {
                mouseClick(video)
                compare(callLog.lastArguments("boardHost.startNewCall"), ["calling"])
            }
            hubConnectionManager.callStatus = -1
            fakeBoardHost.boardScreenState = "initial"
        }

        function test_shareButton() {
            var top = createTemporaryObject(topPanelComponent, root, { whiteboard: whiteboard, workspaceModel: workspace })
            var share = part(top, "shareButton")
            var opened = signalSpyFor(top, "sharePanelOpened")
            verify(!top.shareView.opened)
            mouseClick(share)
            verify(top.showingMenu)
            verify(top.shareView.opened)
            compare(opened.count, 1)
            mouseClick(share)
            verify(!top.shareView.opened)
            compare(String(share.leftSpinnerIconSource), "")
            hubConnectionManager.workspaceInviteStatus = 1
            verify(String(share.leftSpinnerIconSource) !== "", "a spinner while inviting")
            hubConnectionManager.workspaceInviteStatus = -1
            top.shareView.pdfSection.state = "downloading"
            verify(String(share.leftSpinnerIconSource) !== "", "a spinner while a PDF is made")
            top.shareView.pdfSection.state = "idle"
            CANVAS_MANAGER.locked = true
            verify(!top.enabled)
            CANVAS_MANAGER.locked = false
            verify(top.enabled)
        }

        function shoot(name) {
            var folder = testSupport.screenshotFolder
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
            wait(100)
            waitForRendering(root, 2000)
            var path = folder + "/" + name + ".png"
            grabImage(root).save(path)
            testSupport.announce("Screenshot: " + path)
        }

        function test_screenshots() {
            shoot("share-1-idle")
            var form = openSendForm()
            typeInto(part(form, "emailField"), "ada@example.com")
            typeInto(part(form, "senderField"), "Ada")
            shoot("share-2-email-form")
            typeInto(part(form, "emailField"), "ada@example.com, eve@example.net")
            mouseClick(part(form, "sendButton"))
            shoot("share-3-invalid-address")
            form.cancelClicked()
            tryVerify(function () { return findChild(root, "emailForm") === null }, 2000, "the form is gone")
            mouseClick(part(view, "downloadButton"))
            shoot("share-4-download-form")
            view.downloadPDFModal.cancelClicked()
            var states = ["downloading", "downloaded", "sending", "uploaded", "sent", "failed-downloading", "failed-sending"]
            for (var i = 0; i < states.length; ++i) {
                section().state = states[i]
                shoot("share-" + (5 + i) + "-pdf-" + states[i])
            }
            section().state = "idle"
            hubConnectionManager.invitehubnameOtherpeer = "Lab"
            hubConnectionManager.workspaceInviteStatus = 1
            shoot("share-12-inviting")
            CANVAS_MANAGER.connectedHubs = [{ hubId: "1234567" }, { hubId: "7654321" }]
            workspace.presencesToQml = [presenceOwn, presenceOther]
            shoot("share-13-connected")
            var top = createTemporaryObject(topPanelComponent, root, { whiteboard: whiteboard, workspaceModel: workspace })
            view.close()
            top.showingMenu = true
            tryCompare(top.shareView, "opacity", 1)
            shoot("share-14-top-panel")
        }
    }
}
