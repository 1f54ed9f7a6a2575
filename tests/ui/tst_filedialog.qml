import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import Hub 1.0
import "qrc:/components"

// The program's own file chooser over a temporary tree: its modes (save, download, PDF export,
// add, pick), the extension warning, the overwrite question, the length and name checks, the
// folder list (folders first, filters without case, hidden and unreadable entries left out,
// the empty folder), going up (and stopping at the root when switched on), the drives (a drive
// taken away under the chooser) and the standard folders; and pictures of its states.
Item {
    id: root
    width: 1920
    height: 1080

    // The add mode asks the document list whether the service takes a name that long.
    QtObject {
        id: documentList
        property int limit: 20
        function checkFilenameLenght(name) {
            callLog.record("documentModelList.checkFilenameLenght", [name])
            return name.length <= limit
        }
    }

    Component {
        id: dialogComponent
        UniversalFileDialog {}
    }

    UiTestCase {
        id: testCase
        name: "FileDialog"
        when: windowShown

        property string tree: ""
        property var dialog: null
        property var accepted: null
        property var rejected: null

        function url(path) { return "file://" + path }

        // The tree: folders (one hidden, one empty), pictures in both cases of extension, a
        // document, an unreadable file, a hidden file, a name with "#" and a dangling link.
        function initTestCase() {
            tree = testSupport.makeTemporaryFolder()
            verify(tree !== "")
            verify(testSupport.makeFolder(tree + "/Reports/2024"))
            verify(testSupport.makeFolder(tree + "/empty"))
            verify(testSupport.makeFolder(tree + "/.cache"))
            verify(testSupport.makeFolder(tree + "/drives/usb1/photos"))
            verify(testSupport.makeFolder(tree + "/drives/usb2"))
            var files = ["board.png", "SCAN.PNG", "existing.png", "photo.png", "report.pdf", "notes.txt",
                         ".hidden.png", "a#b.png", "Reports/summary.pdf", "drives/usb1/photos/trip.png",
                         "a-very-long-document-name.pdf", "locked.png"]
            for (var i = 0; i < files.length; ++i)
                verify(testSupport.writeFile(tree + "/" + files[i], "content of " + files[i]))
            verify(testSupport.makeLink(tree + "/gone.png", tree + "/dangling.png"))
            verify(testSupport.setMode(tree + "/locked.png", 0))
            testSupport.setContextValue("DOCUMENT_MODEL_LIST", documentList)
        }

        function init() {
            callLog.clear()
            testSupport.setContextNull("STOP_ON_PARENT_FOLDER")
            DRIVES_MODEL.current = []
            DRIVES_MODEL.reload()
            documentList.limit = 20
        }

        function cleanup() {
            if (dialog && dialog.opened)
                dialog.close()
            dialog = null
        }

        function openDialog(properties) {
            var values = { rootFolderPath: url(tree) }
            for (var key in properties)
                values[key] = properties[key]
            dialog = createTemporaryObject(dialogComponent, root, values)
            verify(dialog !== null)
            accepted = signalSpyFor(dialog, "accepted")
            rejected = signalSpyFor(dialog, "rejected")
            dialog.open()
            tryCompare(dialog, "opened", true)
            waitForListing()
            return dialog
        }

        function waitForListing() {
            tryVerify(function () {
                var list = dialog.fileList
                return list.listedFolder !== "" && list.listedFolder === String(list.folder)
            }, 5000, "the folder is read")
        }

        function part(name) {
            var found = findChild(dialog.contentItem, name)
            verify(found !== null, name)
            return found
        }

        // The names the folder list shows, in its order.
        function listed() {
            var model = dialog.fileList.model
            var names = []
            for (var i = 0; i < model.count; ++i)
                names.push(model.get(i, "fileName"))
            return names
        }

        function findRow(name) {
            var view = part("fileListView")
            for (var i = 0; i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                var item = view.itemAtIndex(i)
                if (item && item.name === name)
                    return item
            }
            return null
        }

        // The row of that name, once the list shows it.
        function row(name) {
            tryVerify(function () { return findRow(name) !== null }, 5000, "no row " + name)
            return findRow(name)
        }

        function typeName(text) {
            var field = dialog.nameField
            field.forceActiveFocus()
            field.selectAll()
            field.text = ""
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            compare(field.text, text)
        }

        // The arguments of the accepted signal, as a list.
        function acceptedWith(index) {
            return Array.prototype.slice.call(accepted.signalArguments[index === undefined ? accepted.count - 1 : index])
        }

        function confirm() {
            mouseClick(part("confirmButton"))
        }

        // A button of the message box, once the box has been laid out as shown.
        function messageButton(name) {
            var button = findChild(dialog.message, name)
            verify(button !== null, name)
            waitForItemPolished(button.parent)
            return button
        }

        function messageShown() {
            return dialog.message.visible ? dialog.message.messageText : ""
        }

        function test_listing() {
            openDialog({ nameFilters: ["*.png"] })
            compare(part("folderPath").text, tree.slice(1))
            var folders = ["drives", "empty", "Reports"]
            var files = ["a#b.png", "board.png", "existing.png", "photo.png", "SCAN.PNG"]
            // Root reads every file; others do not see the unreadable one.
            if (testSupport.readable(tree + "/locked.png"))
                files.push("locked.png")
            var names = listed()
            var byName = function (a, b) { return a.toLowerCase() < b.toLowerCase() ? -1 : 1 }
            compare(names.slice(0, folders.length).sort(byName), folders, "folders first")
            compare(names.slice(folders.length).sort(byName), files.sort(byName),
                    "filters without case; hidden and dangling entries left out")
            mouseClick(row("empty"))
            waitForListing()
            compare(dialog.filePath, url(tree + "/empty"))
            tryVerify(function () { return part("emptyFolder").visible }, 5000, "the empty folder says so")
            compare(part("emptyFolder").text, "Empty folder!")
        }

        function test_extensionWarning_data() {
            return [
                { tag: "upper-case extension", name: "report.PDF", warning: true },
                { tag: "no dot", name: "report", warning: false },
                { tag: "the filter's extension", name: "report.pdf", warning: false },
                { tag: "another extension", name: "report.pdf.txt", warning: true },
                { tag: "only blanks", name: "   ", warning: false, empty: true }
            ]
        }

        function test_extensionWarning(data) {
            openDialog({ nameFilters: ["*.pdf"], okButtonText: "Save" })
            typeName(data.name)
            compare(part("extensionWarning").visible, data.warning)
            compare(part("extensionWarning").text, "Incorrect extension")
            var button = part("confirmButton")
            var enabled = !data.warning && !data.empty
            compare(button.enabled, enabled)
            compare(button.currentOpacity, enabled ? 1 : 0.6)
        }

        function test_nameRule_data() {
            return [
                { tag: "CON", name: "CON", ok: false },
                { tag: "LPT1.txt", name: "LPT1.txt", ok: false },
                { tag: "COM9", name: "COM9", ok: false },
                { tag: "CLOCK$", name: "CLOCK$", ok: false },
                { tag: "NUL.tar.gz", name: "NUL.tar.gz", ok: false },
                { tag: "leading dot", name: ".secret", ok: false },
                { tag: "colon", name: "a:b", ok: false },
                { tag: "semicolon", name: "a;b", ok: false },
                { tag: "vertical bar", name: "a|b", ok: false },
                { tag: "question mark", name: "why?", ok: false },
                { tag: "lower-case con", name: "con", ok: true },
                { tag: "COM10 is no device", name: "COM10", ok: true },
                { tag: "CONSOLE", name: "CONSOLE.txt", ok: true },
                { tag: "blanks around", name: "  minutes.txt  ", ok: true, sent: "minutes.txt" }
            ]
        }

        function test_nameRule(data) {
            openDialog({ okButtonText: "Save" })
            typeName(data.name)
            confirm()
            if (data.ok) {
                compare(messageShown(), "")
                compare(accepted.count, 1)
                var sent = data.sent || data.name
                compare(acceptedWith(0), [sent, url(tree), url(tree) + "/" + encodeURIComponent(sent), 0])
                tryCompare(dialog, "visible", false)
                compare(rejected.count, 0)
            } else {
                compare(messageShown(), "There has been a problem saving the file.\r\nPlease check the file name.")
                verify(!messageButton("messageCancelButton").visible)
                mouseClick(messageButton("messageOkButton"))
                compare(messageShown(), "")
                compare(accepted.count, 0)
                verify(dialog.visible, "the dialog stays for another name")
            }
        }

        // A control character cannot be typed; pasted into the field it is refused all the same.
        function test_controlCharacter() {
            openDialog({ okButtonText: "Save" })
            dialog.nameField.text = "tab\there"
            confirm()
            compare(messageShown(), "There has been a problem saving the file.\r\nPlease check the file name.")
            compare(accepted.count, 0)
        }

        function test_overwriteQuestion_data() {
            return [
                { tag: "save over a file", button: "Save", filters: ["*.png"], name: "existing.png", asks: true },
                { tag: "save over the .png variant", button: "Save", filters: ["*.png"], name: "photo", asks: true },
                { tag: "download over a file", button: "Download", filters: ["*.pdf"], name: "report.pdf", asks: true },
                { tag: "a file the filter hides", button: "Save", filters: ["*.png"], name: "notes", asks: false },
                { tag: "a file the filter hides, named", button: "Save", filters: ["*.*"], name: "notes.txt", asks: true },
                { tag: "save a new file", button: "Save", filters: ["*.png"], name: "fresh.png", asks: false },
                { tag: "a name with #", button: "Save", filters: ["*.png"], name: "a#b.png", asks: true },
                { tag: "a dangling link", button: "Save", filters: ["*.png"], name: "dangling.png", asks: true },
                { tag: "pick mode never asks", button: "OK", filters: ["*.png"], name: "existing.png", asks: false, picks: true }
            ]
        }

        function test_overwriteQuestion(data) {
            openDialog({ okButtonText: data.button, nameFilters: data.filters })
            if (data.picks)
                mouseClick(row(data.name))
            else
                typeName(data.name)
            confirm()
            if (!data.asks) {
                compare(messageShown(), "")
                compare(accepted.count, 1)
                return
            }
            compare(messageShown(), "File name already exists. Do you want to overwrite it?")
            var cancel = messageButton("messageCancelButton")
            verify(cancel.visible)
            mouseClick(cancel)
            compare(accepted.count, 0)
            verify(dialog.visible, "Cancel leaves the dialog open")
            confirm()
            mouseClick(messageButton("messageOkButton"))
            compare(accepted.count, 1)
            compare(acceptedWith(0)[0], data.name)
            tryCompare(dialog, "visible", false)
            compare(rejected.count, 0)
        }

        // Exporting a PDF chooses a folder: no name row, the default name; a file of that name is
        // replaced only after the question.
        function test_pdfExport() {
            openDialog({ okButtonText: "Download now", nameFilters: ["*.pdf"], defaultFileName: "report.pdf" })
            verify(!part("nameRow").visible)
            compare(dialog.fileName, "report.pdf")
            verify(part("confirmButton").enabled)
            confirm()
            compare(messageShown(), "File name already exists. Do you want to overwrite it?")
            mouseClick(messageButton("messageCancelButton"))
            compare(accepted.count, 0)
            mouseClick(row("Reports"))
            waitForListing()
            confirm()
            compare(messageShown(), "")
            compare(accepted.count, 1)
            compare(acceptedWith(0)[2], url(tree) + "/Reports/report.pdf")
        }

        function test_addMode_data() {
            return [
                { tag: "short name", name: "report.pdf", message: "" },
                { tag: "too long for the service", name: "a-very-long-document-name.pdf",
                  message: "The document filename exceeds the character limit allowed.\nPlease rename the document and try again." }
            ]
        }

        function test_addMode(data) {
            openDialog({ okButtonText: "Add", nameFilters: ["*.pdf", "*.doc", "*.docx", "*.ppt", "*.pptx", "*.xls", "*.xlsx"] })
            verify(!part("nameRow").visible)
            verify(!part("confirmButton").enabled, "nothing picked yet")
            mouseClick(row(data.name))
            verify(Qt.colorEqual(row(data.name).color, "#e6e6e6"), "the picked row is light grey")
            compare(dialog.fileName, data.name)
            verify(dialog.fileSize > 0)
            confirm()
            compare(callLog.lastArguments("documentModelList.checkFilenameLenght"), [data.name])
            compare(messageShown(), data.message)
            compare(accepted.count, data.message === "" ? 1 : 0)
        }

        function test_goingUp() {
            openDialog({ rootFolderPath: url(tree + "/Reports") })
            mouseClick(row("2024"))
            waitForListing()
            compare(dialog.filePath, url(tree + "/Reports/2024"))
            mouseClick(part("backButton"))
            waitForListing()
            compare(dialog.filePath, url(tree + "/Reports"))
            verify(part("sideColumn").visible)
            mouseClick(part("backButton"))
            waitForListing()
            compare(dialog.filePath, url(tree), "without the switch it goes above the root folder")
        }

        function test_stopOnRootFolder() {
            testSupport.setContextValue("STOP_ON_PARENT_FOLDER", true)
            openDialog({ rootFolderPath: url(tree + "/Reports") })
            verify(!part("sideColumn").visible)
            mouseClick(row("2024"))
            waitForListing()
            mouseClick(part("backButton"))
            waitForListing()
            mouseClick(part("backButton"))
            wait(50)
            compare(dialog.filePath, url(tree + "/Reports"))
            compare(dialog.fileList.folder, url(tree + "/Reports"))
        }

        function test_cancel_data() {
            return [ { tag: "Cancel", key: false }, { tag: "Escape", key: true } ]
        }

        function test_cancel(data) {
            openDialog({ okButtonText: "Save" })
            typeName("draft.png")
            if (data.key)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(part("cancelButton"))
            tryCompare(dialog, "visible", false)
            compare(rejected.count, 1)
            compare(accepted.count, 0)
        }

        // Opening again starts afresh: the default name, the root folder, no size.
        function test_reopen() {
            openDialog({ okButtonText: "Save", defaultFileName: "board.png" })
            mouseClick(row("Reports"))
            waitForListing()
            typeName("other.png")
            mouseClick(part("cancelButton"))
            tryCompare(dialog, "visible", false)
            dialog.open()
            waitForListing()
            compare(dialog.nameField.text, "board.png")
            compare(dialog.filePath, url(tree))
            compare(dialog.fileList.folder, url(tree))
            compare(dialog.fileSize, 0)
        }

        function driveRows() {
            var view = part("drivesView")
            var names = []
            for (var i = 0; i < view.count; ++i)
                names.push(view.itemAtIndex(i).name)
            return names
        }

        function test_drives() {
            var usb1 = tree + "/drives/usb1"
            var usb2 = tree + "/drives/usb2"
            DRIVES_MODEL.current = ["/", usb1, usb2]
            openDialog({ okButtonText: "Save" })
            verify(callLog.count("drivesModel.reload") >= 1, "opening reads the drives")
            compare(driveRows(), ["/", usb1, usb2])
            mouseClick(part("drivesView").itemAtIndex(1))
            waitForListing()
            compare(dialog.filePath, url(usb1))
            mouseClick(row("photos"))
            waitForListing()
            compare(part("drivesView").itemAtIndex(1).current, true)
            compare(part("drivesView").itemAtIndex(0).current, false, "the deepest drive is the current one")

            // Another drive comes and goes: the chooser stays where it is.
            DRIVES_MODEL.current = ["/", usb1]
            DEVICE_WATCHER.deviceRemoved(usb2)
            compare(driveRows(), ["/", usb1])
            compare(dialog.filePath, url(usb1 + "/photos"))

            // The drive shown is taken away: back to the root folder.
            DRIVES_MODEL.current = ["/"]
            DEVICE_WATCHER.deviceRemoved(usb1)
            waitForListing()
            compare(dialog.filePath, url(tree))
            compare(dialog.fileList.folder, url(tree))
        }

        function test_drivesOnlyWhileShown() {
            openDialog({})
            dialog.close()
            tryCompare(dialog, "visible", false)
            callLog.clear()
            DEVICE_WATCHER.deviceAdded("/media/usb9")
            compare(callLog.count("drivesModel.reload"), 0)
        }

        // The standard folders as the platform names them (XDG user folders), made when missing.
        function test_standardFolders() {
            var home = testSupport.environment("HOME")
            verify(testSupport.writeFile(testSupport.environment("XDG_CONFIG_HOME") + "/user-dirs.dirs",
                                         'XDG_DOCUMENTS_DIR="$HOME/Dokumente"\nXDG_MUSIC_DIR="$HOME/Musik"\n'))
            verify(!testSupport.exists(home + "/Dokumente"))
            openDialog({ okButtonText: "Save" })
            var view = part("shortcutsView")
            var names = []
            var current = []
            for (var i = 0; i < view.count; ++i) {
                names.push(view.itemAtIndex(i).name)
                current.push(view.itemAtIndex(i).current)
            }
            compare(names, ["Desktop", "Documents", "Home", "Downloads", "Pictures", "Music", "Movies"])
            compare(current.indexOf(true), -1, "the root folder is none of them")
            mouseClick(view.itemAtIndex(1))
            waitForListing()
            compare(dialog.filePath, url(home + "/Dokumente"))
            verify(testSupport.isFolder(home + "/Dokumente"), "made when missing")
            verify(view.itemAtIndex(1).current)
            verify(!view.itemAtIndex(2).current, "Home holds Documents, but Documents is deeper")
            mouseClick(view.itemAtIndex(2))
            waitForListing()
            compare(dialog.filePath, url(home))
            verify(view.itemAtIndex(2).current)
            compare(String(LocalFiles.folderUrl(LocalFiles.Music)), url(home + "/Musik"))
            verify(testSupport.isFolder(home + "/Musik"))
        }

        function shoot(name) {
            var folder = testSupport.screenshotFolder
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
            wait(100)
            waitForRendering(root, 2000)
            var image = grabImage(root)
            compare(image.width, 1920)
            var path = folder + "/" + name + ".png"
            image.save(path)
            testSupport.announce("Screenshot: " + path)
        }

        function test_screenshots() {
            DRIVES_MODEL.current = ["/", tree + "/drives/usb1"]
            openDialog({ okButtonText: "Save", nameFilters: ["*.png"], defaultFileName: "board.png" })
            mouseClick(row("board.png"))
            shoot("filedialog-1-save")
            typeName("board.PDF")
            shoot("filedialog-2-extension-warning")
            typeName("existing.png")
            confirm()
            shoot("filedialog-3-overwrite-question")
            mouseClick(messageButton("messageCancelButton"))
            typeName("CON")
            confirm()
            shoot("filedialog-4-problem-saving")
            mouseClick(messageButton("messageOkButton"))
            mouseClick(row("empty"))
            waitForListing()
            shoot("filedialog-5-empty-folder")
            dialog.close()
            openDialog({ okButtonText: "Add", nameFilters: ["*.pdf"] })
            mouseClick(row("a-very-long-document-name.pdf"))
            confirm()
            shoot("filedialog-6-add-too-long")
            mouseClick(messageButton("messageOkButton"))
            dialog.close()
            testSupport.setContextValue("STOP_ON_PARENT_FOLDER", true)
            openDialog({ okButtonText: "Download now", nameFilters: ["*.pdf"], defaultFileName: "Workspace.pdf" })
            shoot("filedialog-7-pdf-folder-stop-on-root")
        }
    }
}
