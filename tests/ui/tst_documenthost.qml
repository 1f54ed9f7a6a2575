import QtQuick 2.15
import QtTest 1.15
import Hub 1.0
import "qrc:/qml-document-panel"

// The canvas view's document half over the program's own document list (filled here) and the
// recording controller: the panel's button, the chooser for uploads and downloads, the remove and
// replace questions, one window per document reached by file uid, closing and focusing windows,
// and an invitation to watch another hub's presentation: its expiry, and an acceptance that could
// not be sent.
Item {
    id: root
    width: 1920
    height: 1080

    Component {
        id: hostComponent
        DocumentHost {
            windowPageSource: "qrc:/fakes/board/FakeDocumentPage.qml"
        }
    }

    UiTestCase {
        id: testCase
        name: "DocumentHost"
        when: windowShown

        property var host: null

        function init() {
            callLog.clear()
            CANVAS_MANAGER.currentCanvasId = "ws-9"
            CANVAS_MANAGER.connectedHubs = [{ hubId: "1234567" }, { hubId: "7654321" }]
            CANVAS_MANAGER.otherHub = { hubId: "7654321", hubName: "<b>Lab</b>" }
            hubConnectionManager.workspaceInviteToFileStatus = -1
            hubConnectionManager.acceptInviteToFileSent = true
            testSupport.setContextValue("DOCUMENTS_SUPPORT", true)
            documentFixture.clear()
            var now = Date.now()
            verify(documentFixture.add("u-pdf", "Report.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, now))
            verify(documentFixture.add("u-ppt", "Kick-off.pptx", "pptx", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, now))
            verify(documentFixture.addHub("u-ppt", "1234567", "Boardroom 3"))
            verify(documentFixture.addHub("u-ppt", "7654321", "<b>Lab</b>"))
            testSupport.setContextValue("DOCUMENT_MODEL_LIST", documentFixture.list)
            host = createTemporaryObject(hostComponent, root)
            verify(host !== null)
        }

        function model(uid) {
            return documentFixture.list.documentModelByFileUid(uid)
        }

        function test_panelButtonAndChooser() {
            var button = findChild(host, "documentPanelButton")
            verify(button.visible)
            compare(host.documentPanel.state, "close")
            mouseClick(button)
            compare(host.documentPanel.state, "open")

            // Add: the document filters in the Documents folder; the choice is uploaded.
            host.documentPanel.uploadDocument()
            var dialog = host.fileDialog
            verify(dialog !== null)
            compare(dialog.okButtonText, "Add")
            compare(dialog.nameFilters, ["*.pdf", "*.doc", "*.docx", "*.ppt", "*.pptx", "*.xls", "*.xlsx"])
            verify(/\/Documents$/.test(dialog.rootFolderPath), dialog.rootFolderPath)
            dialog.accepted("Agenda.pdf", "file:///tmp/papers", "file:///tmp/papers/Agenda.pdf", 12)
            dialog.close()
            compare(callLog.lastArguments("hubConnectionManager.uploadDocument"), ["file:///tmp/papers", "Agenda.pdf", "ws-9", false])

            // Download: saved under the document's name with its own type.
            host.documentPanel.downloadDocument("Report.pdf", "pdf", "https://service.test/files/u-pdf", "u-pdf")
            dialog = host.fileDialog
            compare(dialog.okButtonText, "Save")
            compare(dialog.nameFilters, ["*.pdf"])
            compare(dialog.defaultFileName, "Report.pdf")
            dialog.accepted("Report.pdf", "file:///tmp/papers", "file:///tmp/papers/Report.pdf", 0)
            dialog.close()
            tryCompare(host, "fileDialog", null)
            compare(callLog.lastArguments("hubConnectionManager.downloadDocument"), ["file:///tmp/papers/Report.pdf", "u-pdf", "ws-9"])

            // A press on the board beside the open panel closes it.
            host.documentPanel.open()
            mouseClick(root, 100, 500)
            compare(host.documentPanel.state, "close")
        }

        function test_questions() {
            // Removing a document nobody else has open removes it on the service.
            host.documentPanel.deleteDocument("u-pdf", "Report.pdf")
            verify(host.alert !== null)
            compare(host.alert.message, "Are you sure you want to remove Report.pdf?\nThis action cannot be undone.")
            host.alert.deleteButtonClicked()
            compare(callLog.lastArguments("hubConnectionManager.deleteDocument"), ["u-pdf", "ws-9"])
            verify(host.alert === null)

            // One that another hub has open: not removed, and the user is told who has it.
            host.documentPanel.deleteDocument("u-ppt", "Kick-off.pptx")
            host.alert.deleteButtonClicked()
            compare(callLog.count("hubConnectionManager.deleteDocument"), 1)
            verify(host.alert.reject)
            verify(host.alert.message.indexOf("<b>Lab</b> is working on this document.") >= 0, host.alert.message)
            host.alert.deleteButtonClicked()
            verify(host.alert === null)

            // The same name again: replaced only after the question, and not while open here.
            host.documentPanel.uploadFileAlreadyExists("Report.pdf", "file:///tmp/papers")
            host.alert.cancelButtonClicked()
            compare(callLog.count("hubConnectionManager.uploadDocument"), 0)
            host.documentPanel.uploadFileAlreadyExists("Report.pdf", "file:///tmp/papers")
            host.alert.replaceButtonClicked()
            compare(callLog.lastArguments("hubConnectionManager.uploadDocument"), ["file:///tmp/papers", "Report.pdf", "ws-9", true])
            documentFixture.list.setIsOpenByFileUid("u-pdf", true)
            host.documentPanel.uploadFileAlreadyExists("Report.pdf", "file:///tmp/papers")
            host.alert.replaceButtonClicked()
            compare(callLog.count("hubConnectionManager.uploadDocument"), 1)
            compare(host.alert.message, "We couldn't overwrite 'Report.pdf' as it is currently in use.")
        }

        function test_windowsByFileUid() {
            host.documentPanel.openDocument(model("u-pdf"))
            var pdf = host.windowFor("u-pdf")
            verify(pdf !== null)
            var address = String(pdf.documentUri)
            verify(/[?&]ts=\d+&authTokenHeader=X-Api-Token&user=Boardroom(%20| )3&workspaceId=ws-9&hubId=1234567$/.test(address), address)
            compare(pdf.title, "Report.pdf")
            verify(documentFixture.list.isOpenById("u-pdf"))
            compare(callLog.lastArguments("hubConnectionManager.openingFile"), ["7654321", "ws-9", "u-pdf"])
            // Opening it again keeps the one window.
            host.documentPanel.openDocument(model("u-pdf"))
            compare(Object.keys(host.documentWidnows).length, 1)

            host.documentPanel.openDocument(model("u-ppt"))
            var ppt = host.windowFor("u-ppt")
            verify(ppt !== null && ppt !== pdf)
            verify(ppt.z > pdf.z)
            pdf.focusOnDocument()
            verify(pdf.z > ppt.z)

            // The controller's signals reach the window of their file only.
            hubConnectionManager.inviteToFileAccepted("u-pdf", "7654321")
            compare(pdf.state, "presenting")
            compare(pdf.connectedHubId, "7654321")
            compare(ppt.state, "loading")
            hubConnectionManager.openingFileReceived("7654321", "u-ppt")
            compare(ppt.openingHubId, "7654321")
            ignoreWarning(/StopPresenting, No document window for received file uid u-none/)
            hubConnectionManager.stopPresenting("u-none")
            compare(pdf.state, "presenting")

            // The other hub leaves the workspace: the presentation to it ends.
            hubConnectionManager.newHubWorkspaceLeft("ws-9", "7654321", "<b>Lab</b>")
            compare(pdf.state, "editing")
            compare(ppt.openingHubId, "")

            // Closing while presenting ends the presentation and tells the other hub.
            hubConnectionManager.inviteToFileAccepted("u-pdf", "7654321")
            pdf.closeWindow()
            compare(callLog.lastArguments("hubConnectionManager.closeFile"), ["u-pdf", "ws-9"])
            compare(callLog.lastArguments("hubConnectionManager.stopFilePresentation"), ["7654321", "ws-9", "u-pdf", "Report.pdf"])
            compare(callLog.lastArguments("hubConnectionManager.closingFile"), ["7654321", "ws-9", "u-pdf"])
            verify(!documentFixture.list.isOpenById("u-pdf"))
            compare(host.windowFor("u-pdf"), null)
            compare(Object.keys(host.documentWidnows), ["u-ppt"])
        }

        function test_invitationToWatch() {
            // Meant for another hub, or another workspace: nothing shows.
            hubConnectionManager.inviteToFileReceived("7654321", "9999999", "<b>Lab</b>", "ws-9", "u-ppt", "Kick-off.pptx")
            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-other", "u-ppt", "Kick-off.pptx")
            compare(host.requestBox, null)

            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-ppt", "Kick-off.pptx")
            verify(host.requestBox !== null)
            var box = findChild(host.requestBox, "fileInvitationBox")
            compare(box.hubName, "<b>Lab</b>")
            compare(box.incomingRequestText, "Wants to present document:\nKick-off.pptx")
            // The time-out takes the question away; a newer invitation replaces its expiry notice.
            hubConnectionManager.inviteToFileTimeout("u-ppt")
            verify(!findChild(host.requestBox, "fileInvitationBox").visible)

            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-ppt", "Kick-off.pptx")
            verify(findChild(host.requestBox, "fileInvitationBox").visible)
            verify(!findChild(host.requestBox, "fileInvitationExpired").visible)
            findChild(host.requestBox, "fileInvitationBox").accepted()
            compare(host.requestBox, null)
            compare(callLog.count("hubConnectionManager.acceptInviteToFile"), 1)
            compare(callLog.lastArguments("hubConnectionManager.openFile"), ["u-ppt", "ws-9"])
            var ppt = host.windowFor("u-ppt")
            verify(ppt !== null)
            verify(String(ppt.documentUri).indexOf("&presentationMode=2") > 0, String(ppt.documentUri))
            verify(ppt.initAsWhatching)
            compare(ppt.hubIdToWatch, "7654321")

            // A second invitation for an open window makes that window watch; a refusal is sent on.
            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-ppt", "Kick-off.pptx")
            findChild(host.requestBox, "fileInvitationBox").accepted()
            compare(ppt.state, "watching")
            compare(Object.keys(host.documentWidnows).length, 1)
            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-pdf", "Report.pdf")
            findChild(host.requestBox, "fileInvitationBox").rejected()
            compare(callLog.count("hubConnectionManager.rejectInviteToFile"), 1)
            compare(host.windowFor("u-pdf"), null)
        }

        // Where the box's buttons are, in the test's own coordinates.
        function buttonCentre(name) {
            var button = findChild(host.requestBox, name)
            return button.mapToItem(root, button.width / 2, button.height / 2)
        }

        // An invitation left unanswered says so in the box's place for 2 s, over a board that
        // stays covered and with no answer left to give; then it goes.
        function test_invitationExpiryIsTold() {
            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-ppt", "Kick-off.pptx")
            var layer = host.requestBox
            var accept = buttonCentre("acceptButton")
            var reject = buttonCentre("rejectButton")
            hubConnectionManager.inviteToFileTimeout("u-ppt")

            compare(host.requestBox, layer)
            verify(!findChild(layer, "fileInvitationBox").visible)
            var notice = findChild(layer, "fileInvitationExpired")
            verify(notice.visible)
            var texts = []
            for (var i = 0; i < notice.children.length; ++i)
                texts.push(notice.children[i].text)
            compare(texts, ["Invitation expired"])
            compare(layer.width, host.width)
            compare(layer.height, host.height)
            mouseClick(root, accept.x, accept.y)
            mouseClick(root, reject.x, reject.y)
            compare(callLog.count("hubConnectionManager.acceptInviteToFile"), 0)
            compare(callLog.count("hubConnectionManager.rejectInviteToFile"), 0)
            compare(host.windowFor("u-ppt"), null)

            layer.expiryTimer.advance(1999)
            compare(host.requestBox, layer)
            layer.expiryTimer.advance(1)
            compare(host.requestBox, null)
        }

        // An acceptance that was not sent opens no window, nor makes an open one watch: the box
        // tells the invitation expired instead.
        function test_acceptanceNotSentOpensNoWindow() {
            hubConnectionManager.acceptInviteToFileSent = false
            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-ppt", "Kick-off.pptx")
            var accept = buttonCentre("acceptButton")
            mouseClick(root, accept.x, accept.y)
            compare(callLog.count("hubConnectionManager.acceptInviteToFile"), 1)
            compare(host.windowFor("u-ppt"), null)
            compare(callLog.count("hubConnectionManager.openFile"), 0)
            verify(!documentFixture.list.isOpenById("u-ppt"))
            var layer = host.requestBox
            verify(layer !== null)
            verify(findChild(layer, "fileInvitationExpired").visible)
            layer.expiryTimer.advance(2000)
            compare(host.requestBox, null)

            host.documentPanel.openDocument(model("u-pdf"))
            var pdf = host.windowFor("u-pdf")
            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-pdf", "Report.pdf")
            findChild(host.requestBox, "fileInvitationBox").accepted()
            compare(callLog.count("hubConnectionManager.acceptInviteToFile"), 2)
            verify(pdf.state !== "watching", pdf.state)
            compare(pdf.connectedHubId, "")
            verify(findChild(host.requestBox, "fileInvitationExpired").visible)

            // Sent: the window watches the inviter.
            hubConnectionManager.acceptInviteToFileSent = true
            hubConnectionManager.inviteToFileReceived("7654321", "1234567", "<b>Lab</b>", "ws-9", "u-pdf", "Report.pdf")
            findChild(host.requestBox, "fileInvitationBox").accepted()
            compare(pdf.state, "watching")
            compare(pdf.connectedHubId, "7654321")
            compare(host.requestBox, null)
        }
    }
}
