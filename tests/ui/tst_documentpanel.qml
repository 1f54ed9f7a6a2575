import QtQuick 2.15
import QtTest 1.15
import Hub 1.0
import "qrc:/qml-document-panel"
import "qrc:/components"
import "qrc:/items.js" as Items
import "qrc:/assets.js" as Assets

// The document panel over the program's own document list (filled here) and the recording
// controller: the empty state, the status line, rows by state with their buttons and menus,
// selecting (open and close on the hub server), the preview page by page with a failing page,
// the remove and replace questions, the question when leaving during uploads; and pictures.
Item {
    id: root
    width: 1920
    height: 1080

    readonly property double now: Date.now()

    Component {
        id: panelComponent
        DocumentPanel {}
    }
    Component {
        id: alertComponent
        DocumentModalAlert {}
    }
    Component {
        id: leavingComponent
        UploadingDocumentModalAlert {}
    }

    UiTestCase {
        id: testCase
        name: "DocumentPanel"
        when: windowShown

        property var panel: null

        function init() {
            callLog.clear()
            CANVAS_MANAGER.currentCanvasId = "ws-9"
            documentFixture.clear()
            testSupport.setContextValue("DOCUMENT_MODEL_LIST", documentFixture.list)
        }

        function makePanel() {
            panel = createTemporaryObject(panelComponent, root, { documents: documentFixture.list })
            verify(panel !== null)
            panel.open()
            tryCompare(panel, "x", root.width - panel.width)
            return panel
        }

        function part(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        // A press on a button once its row or column has laid it out.
        function click(item) {
            verify(item.visible, item.objectName)
            if (item.parent)
                waitForItemPolished(item.parent)
            mouseClick(item)
        }

        function rowOf(uid) {
            var list = panel.list
            for (var i = 0; i < list.count; ++i) {
                var item = list.itemAtIndex(i)
                if (item && item.fileUid === uid)
                    return item
            }
            fail("no row " + uid)
        }

        // Three shown documents (one also open on another hub), one upload, one waiting, one failed.
        function fill() {
            verify(documentFixture.add("u-pdf", "Quarterly <b>report</b>.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 3145728, now - 120000))
            verify(documentFixture.add("u-ppt", "Kick-off.pptx", "pptx", DocumentModel.DOCUMENT_STATE_UPLOADED, 1048576, now - 3 * 86400000))
            verify(documentFixture.add("u-xls", "Budget.xlsx", "xlsx", DocumentModel.DOCUMENT_STATE_UPLOADED, 524288, now - 30 * 86400000))
            verify(documentFixture.addHub("u-ppt", "1234567", "Boardroom 3"))
            verify(documentFixture.addHub("u-ppt", "7654321", "Lab"))
            verify(documentFixture.add("u-up", "Notes.docx", "docx", DocumentModel.DOCUMENT_STATE_UPLOADING, 2097152, now))
            verify(documentFixture.setProgress("u-up", 1048576, 2097152))
            verify(documentFixture.add("u-wait", "Plan.pdf", "pdf", DocumentModel.DOCUMENT_STATE_WAITING, 1000, now))
            verify(documentFixture.add("u-fail", "Broken.doc", "doc", DocumentModel.DOCUMENT_STATE_FAILED, 1000, now))
        }

        function test_emptyState() {
            makePanel()
            compare(callLog.lastArguments("hubConnectionManager.filesUploaded"), ["ws-9"], "each panel asks for the list afresh")
            verify(panel.isEmpty)
            verify(part(panel, "emptyState").visible)
            var upload = signalSpyFor(panel, "uploadDocument")
            click(part(panel, "addDocumentButton"))
            compare(upload.count, 1)
            documentFixture.add("u-pdf", "a.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, now)
            verify(!panel.isEmpty)
            verify(!part(panel, "emptyState").visible)
            click(part(panel, "plusAddButton"))
            compare(upload.count, 2)
        }

        function test_statusLine() {
            makePanel()
            documentFixture.add("a", "a.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, now)
            compare(part(panel, "statusLine").text, "1 document:")
            documentFixture.add("b", "b.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, now)
            documentFixture.add("c", "c.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 1, now)
            // The divider counts as a row of the list; the line counts documents only when it is absent.
            verify(/^\d+ documents:$/.test(part(panel, "statusLine").text), part(panel, "statusLine").text)
            documentFixture.add("d", "d.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADING, 1, now)
            compare(part(panel, "statusLine").text, "1 document to upload")
            documentFixture.setState("d", DocumentModel.DOCUMENT_STATE_FAILED)
            compare(part(panel, "statusLine").text, "1 document failed to upload")
        }

        function test_rows() {
            fill()
            makePanel()
            var pdf = rowOf("u-pdf")
            compare(part(pdf, "documentName").text, "Quarterly <b>report</b>.pdf")
            compare(part(pdf, "documentName").textFormat, Text.PlainText)
            compare(part(pdf, "documentDetail").text, "PDF · 3.00 MB · Added 2 mins ago")
            compare(part(rowOf("u-ppt"), "documentDetail").text, "Presentation · 1.00 MB · Added 3 days ago")
            verify(/^Spreadsheet · 0.50 MB · Added \d\d\/\d\d\/\d{4}$/.test(part(rowOf("u-xls"), "documentDetail").text))
            var uploading = rowOf("u-up")
            compare(part(uploading, "documentDetail").text, "1.00 MB of 2.00 MB")
            verify(part(uploading, "progressBar").visible)
            verify(part(uploading, "cancelUploadButton").visible)
            compare(part(rowOf("u-wait"), "documentDetail").text, "Waiting...")
            var failed = rowOf("u-fail")
            compare(part(failed, "documentDetail").text, "Upload error")
            verify(part(failed, "retryButton").visible)
            // A failed row is not selected into the preview.
            mouseClick(part(failed, "card"), 20, 20)
            compare(panel.list.selectedFileUid, "")
            compare(callLog.count("hubConnectionManager.openFile"), 0)
            click(part(failed, "retryButton"))
            compare(callLog.lastArguments("hubConnectionManager.retryUploadDocument"), ["u-fail", "ws-9"])
            click(part(failed, "removeFailedButton"))
            compare(callLog.count("hubConnectionManager.deleteDocument"), 0, "a failed row's removal sends nothing")
            verify(!documentFixture.list.documentModelByFileUid("u-fail"))
        }

        // A row's second line and its colour follow its state; a document whose removal failed
        // is still shown and can be opened, and says "Remove error" in place of its details.
        function test_secondLineByState_data() {
            var red = Items.documentList.errorColor
            var grey = Items.documentList.detailColor
            return [
                { tag: "uploaded", state: DocumentModel.DOCUMENT_STATE_UPLOADED, text: "PDF · 3.00 MB · Added 2 mins ago", color: grey, normal: true },
                { tag: "processing", state: DocumentModel.DOCUMENT_STATE_PROCESSING, text: "Processing...", color: grey, normal: false },
                { tag: "removing", state: DocumentModel.DOCUMENT_STATE_DELETING, text: "Removing...", color: grey, normal: false },
                { tag: "removal failed", state: DocumentModel.DOCUMENT_STATE_DELETE_FAILED, text: "Remove error", color: red, normal: true },
                { tag: "upload failed", state: DocumentModel.DOCUMENT_STATE_FAILED, text: "Upload error", color: red, normal: false },
            ]
        }

        function test_secondLineByState(data) {
            verify(documentFixture.add("u-pdf", "Report.pdf", "pdf", DocumentModel.DOCUMENT_STATE_UPLOADED, 3145728, now - 120000))
            verify(documentFixture.setState("u-pdf", data.state))
            makePanel()
            var row = rowOf("u-pdf")
            var detail = part(row, "documentDetail")
            verify(detail.visible)
            compare(detail.text, data.text)
            compare(String(detail.color), String(Qt.lighter(data.color, 1.0)))
            compare(part(row, "documentIcon").source, data.normal ? Assets.ICON_PDF.asset : Assets.ICON_PDF_DISABLED.asset)
            mouseClick(part(row, "card"), 20, 20)
            compare(panel.list.selectedFileUid, data.normal ? "u-pdf" : "")
        }

        function test_selecting() {
            fill()
            makePanel()
            mouseClick(part(rowOf("u-pdf"), "card"), 20, 20)
            compare(callLog.lastArguments("hubConnectionManager.openFile"), ["u-pdf", "ws-9"])
            verify(part(rowOf("u-pdf"), "openButton").visible)
            mouseClick(part(rowOf("u-ppt"), "card"), 20, 20)
            compare(callLog.lastArguments("hubConnectionManager.closeFile"), ["u-pdf", "ws-9"])
            compare(callLog.lastArguments("hubConnectionManager.openFile"), ["u-ppt", "ws-9"])
            // Open: the window is asked for, and the file stays open on the hub server.
            var opened = signalSpyFor(panel, "openDocument")
            click(part(rowOf("u-ppt"), "openButton"))
            compare(opened.count, 1)
            compare(opened.signalArguments[0][0].fileUid, "u-ppt")
            compare(callLog.count("hubConnectionManager.closeFile"), 1)
            compare(panel.state, "close")
        }

        function test_optionsMenu() {
            fill()
            makePanel()
            var downloads = signalSpyFor(panel, "downloadDocument")
            var deletes = signalSpyFor(panel, "deleteDocument")
            var rejects = signalSpyFor(panel, "rejectDeleteDocument")
            mouseClick(part(rowOf("u-pdf"), "card"), 20, 20)
            click(part(rowOf("u-pdf"), "optionsButton"))
            verify(part(rowOf("u-pdf"), "optionsMenu").visible)
            click(part(rowOf("u-pdf"), "downloadMenuItem"))
            compare(Array.prototype.slice.call(downloads.signalArguments[0]),
                    ["Quarterly <b>report</b>.pdf", "pdf", "https://service.test/files/u-pdf", "u-pdf"])
            click(part(rowOf("u-pdf"), "optionsButton"))
            click(part(rowOf("u-pdf"), "removeMenuItem"))
            compare(Array.prototype.slice.call(deletes.signalArguments[0]), ["u-pdf", "Quarterly <b>report</b>.pdf"])
            // Another hub has the presentation: it cannot be removed now.
            mouseClick(part(rowOf("u-ppt"), "card"), 20, 20)
            click(part(rowOf("u-ppt"), "optionsButton"))
            click(part(rowOf("u-ppt"), "removeMenuItem"))
            compare(deletes.count, 1)
            compare(Array.prototype.slice.call(rejects.signalArguments[0]), ["Kick-off.pptx", "Lab"])
        }

        function test_cancelMenu() {
            fill()
            makePanel()
            var uploading = rowOf("u-up")
            click(part(uploading, "cancelUploadButton"))
            verify(part(uploading, "cancelMenu").visible)
            click(part(uploading, "cancelMenuCancel"))
            verify(!part(uploading, "cancelMenu").visible)
            click(part(uploading, "cancelUploadButton"))
            click(part(uploading, "cancelMenuRemove"))
            compare(callLog.lastArguments("hubConnectionManager.cancelUploadDocument"), ["u-up"])
            // The menu goes by itself when the row stops uploading.
            click(part(rowOf("u-wait"), "cancelUploadButton"))
            verify(part(rowOf("u-wait"), "cancelMenu").visible)
            documentFixture.setState("u-wait", DocumentModel.DOCUMENT_STATE_PROCESSING)
            verify(!part(rowOf("u-wait"), "cancelMenu").visible)
        }

        function test_previewPageByPage() {
            fill()
            makePanel()
            var preview = panel.preview
            mouseClick(part(rowOf("u-pdf"), "card"), 20, 20)
            compare(callLog.lastArguments("hubConnectionManager.filePreviewInfo"), ["ws-9", "u-pdf", 0])
            compare(part(preview, "previewInfo").text, "Generating preview...")
            // The controller fetches the page it was asked about with the info.
            verify(documentFixture.setPages("u-pdf", 3))
            compare(callLog.count("hubConnectionManager.pagePreview"), 0)
            var picture = testSupport.makeTemporaryFolder() + "/page0.png"
            grabImage(root).save(picture)
            documentFixture.setPageFile("u-pdf", 0, picture)
            tryVerify(function () { return part(preview, "pageImage").visible })
            compare(part(preview, "pageOf").text, "Page 1 of 3")
            click(part(preview, "nextPage"))
            compare(callLog.lastArguments("hubConnectionManager.pagePreview"), ["u-pdf", 1, "https://service.test/previews/u-pdf/1.png"])
            compare(part(preview, "pageOf").text, "Page 2 of 3")
            hubConnectionManager.pagePreviewError("u-pdf", 1)
            compare(part(preview, "previewInfo").text, "This page cannot be shown.")
            click(part(preview, "nextPage"))
            compare(callLog.lastArguments("hubConnectionManager.pagePreview"), ["u-pdf", 2, "https://service.test/previews/u-pdf/2.png"])
            compare(part(preview, "previewInfo").text, "Generating preview...", "the failure was that page's only")
            click(part(preview, "previousPage"))
            click(part(preview, "previousPage"))
            tryVerify(function () { return part(preview, "pageImage").visible }, 2000, "the first page's picture is there")
        }

        // The preview box names the selected document with its kind's icon, as its row does: the
        // kind's colour in the box's top band, where its title, icon and name are, and no other
        // kind's colour (the icons' fills: PDF red, slides orange, Word blue, sheet green).
        function test_previewIconByKind_data() {
            return [
                { tag: "pdf", mimeType: "pdf", kind: "pdf" },
                { tag: "doc", mimeType: "doc", kind: "word" },
                { tag: "docx", mimeType: "docx", kind: "word" },
                { tag: "ppt", mimeType: "ppt", kind: "slides" },
                { tag: "pptx", mimeType: "pptx", kind: "slides" },
                { tag: "xls", mimeType: "xls", kind: "sheet" },
                { tag: "xlsx", mimeType: "xlsx", kind: "sheet" }
            ]
        }

        function test_previewIconByKind(data) {
            var fills = { pdf: [0xe2, 0x45, 0x3c], slides: [0xe8, 0x74, 0x3b], word: [0x29, 0x70, 0xdb], sheet: [0x1e, 0x9e, 0x54] }
            verify(documentFixture.add("u-kind", "Document." + data.mimeType, data.mimeType, DocumentModel.DOCUMENT_STATE_UPLOADED, 1000, now))
            makePanel()
            mouseClick(part(rowOf("u-kind"), "card"), 20, 20)
            var preview = panel.preview
            tryCompare(preview, "fileUid", "u-kind")
            waitForRendering(root, 2000)
            var image = grabImage(root)
            var corner = preview.mapToItem(root, 0, 0)
            var counts = { pdf: 0, slides: 0, word: 0, sheet: 0 }
            for (var y = Math.round(corner.y); y < Math.round(corner.y + Units.dp(56)); ++y) {
                for (var x = Math.round(corner.x); x < Math.round(corner.x + preview.width); ++x) {
                    var colour = image.pixel(x, y)
                    for (var kind in fills) {
                        var fill = fills[kind]
                        if (Math.abs(colour.r * 255 - fill[0]) + Math.abs(colour.g * 255 - fill[1]) + Math.abs(colour.b * 255 - fill[2]) < 30)
                            ++counts[kind]
                    }
                }
            }
            var found = JSON.stringify(counts)
            verify(counts[data.kind] > 50, "the kind's colour in the preview's top band: " + found)
            for (var other in counts)
                verify(other === data.kind || counts[other] < 5, "another kind's colour in the preview's top band: " + found)
        }

        function test_removeQuestion() {
            var alert = createTemporaryObject(alertComponent, root, {
                message: "Are you sure you want to remove %1?\nThis action cannot be undone.".arg("<i>x</i>.pdf") })
            compare(part(alert, "alertMessage").textFormat, Text.PlainText)
            verify(part(alert, "removeButton").visible)
            verify(!part(alert, "okButton").visible)
            var removed = signalSpyFor(alert, "deleteButtonClicked")
            click(part(alert, "removeButton"))
            compare(removed.count, 1)
            var replace = createTemporaryObject(alertComponent, root, { replace: true, message: "'a.pdf' already exists. Do you want to overwrite it?" })
            compare(part(replace, "replaceButton").textValue, "Yes, replace document")
            var reject = createTemporaryObject(alertComponent, root, { reject: true, message: "Not possible" })
            verify(part(reject, "okButton").visible)
            verify(!part(reject, "cancelButton").visible)
        }

        function test_leavingDuringUploads() {
            documentFixture.add("u-up", "Notes.docx", "docx", DocumentModel.DOCUMENT_STATE_UPLOADING, 2097152, now)
            var alert = createTemporaryObject(leavingComponent, root)
            var left = signalSpyFor(alert, "leaveSession")
            compare(part(alert, "alertMessage").text, "There is a document upload is progress. Continue leaving the session?")
            click(part(alert, "leaveButton"))
            verify(alert.leaving)
            compare(part(alert, "alertMessage").text, "Canceling uploads...")
            compare(callLog.count("hubConnectionManager.cancelUploadDocumentQueue"), 1)
            compare(left.count, 0)
            documentFixture.setState("u-up", DocumentModel.DOCUMENT_STATE_CANCELLED)
            documentFixture.clear()
            hubConnectionManager.uploadDocumentFinished("ws-9")
            compare(left.count, 1)
            hubConnectionManager.uploadDocumentFinished("ws-9")
            compare(left.count, 1, "at most once")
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
            makePanel()
            shoot("documents-1-empty")
            fill()
            shoot("documents-2-list")
            mouseClick(part(rowOf("u-pdf"), "card"), 20, 20)
            shoot("documents-3-selected-generating")
            documentFixture.setPages("u-pdf", 3)
            hubConnectionManager.pagePreviewError("u-pdf", 0)
            shoot("documents-4-preview-failed")
            click(part(rowOf("u-pdf"), "optionsButton"))
            shoot("documents-5-options")
            click(part(rowOf("u-up"), "cancelUploadButton"))
            shoot("documents-6-cancel-upload")
            var alert = createTemporaryObject(alertComponent, root, {
                message: "Are you sure you want to remove %1?\nThis action cannot be undone.".arg("Budget.xlsx") })
            shoot("documents-7-remove-question")
            alert.destroy()
            var leaving = createTemporaryObject(leavingComponent, root)
            shoot("documents-8-leaving")
        }
    }
}
