import QtQuick 2.15
import QtTest 1.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/components/DocumentAddress.js" as DocumentAddress

// The editor of text boxes and post-it notes on a recording canvas: what reaches the canvas while
// the text is edited and when the focus leaves, the post-it's font that fits its text, the
// formatting bar, moving; and the address of an office document's page.
Item {
    id: root
    width: 1600
    height: 1000

    Loader {
        id: canvasLoader
        anchors.fill: parent
        source: "qrc:/fakes/board/FakeCanvas.qml"
    }

    Item {
        id: container
        property real currentZoomFactor: 1
    }

    UiTestCase {
        id: testCase
        name: "Overlays"
        when: windowShown

        readonly property var canvas: canvasLoader.item
        property var shapeComponent: Qt.createComponent("qrc:/fakes/board/FakeTextShape.qml")

        function init() {
            callLog.clear()
            canvas.currentShape = MoxelTypes.Cursor
            container.currentZoomFactor = 1
            canvas.forceActiveFocus()
        }

        function makeEditor(options) {
            compare(shapeComponent.status, Component.Ready, shapeComponent.errorString())
            var shape = createTemporaryObject(shapeComponent, canvas, {
                objectName: "textItem", x: 300, y: 300,
                width: options.width || 400, height: options.height || 200,
                type: options.postit ? MoxelTypes.PostIt : MoxelTypes.Text,
                createByUser: !!options.byUser, content: options.text || ""
            })
            var editor = createTemporaryObject(editorComponent, shape, {
                canvas: canvas, shape: shape, container: container, textAreaFocus: !!options.focus
            })
            verify(editor !== null)
            return editor
        }

        function words(count) {
            var text = []
            for (var i = 0; i < count; ++i)
                text.push("word")
            return text.join(" ")
        }

        // Each step keeps the text inside the note; a long text ends at the smallest font, and a
        // short one in a large note at the largest.
        function test_postItFitsItsFont() {
            var editor = makeEditor({ postit: true, width: 300, height: 300, focus: true })
            var area = editor.textArea
            compare(area.font.pointSize, 48)
            var sizes = []
            for (var i = 0; i < 12; ++i) {
                area.insert(area.length, "word ")
                sizes.push(area.font.pointSize)
                verify(editor.contentHeightWithMargins < 300 || area.font.pointSize === 8, "step " + i)
            }
            for (var j = 1; j < sizes.length; ++j)
                verify(sizes[j] <= sizes[j - 1], sizes.join(" "))
            verify(sizes[sizes.length - 1] < 48)
            area.insert(area.length, words(3000))
            compare(area.font.pointSize, 8)
            // Deleting text raises the font again, as far as the text still fits.
            area.remove(9, area.length)
            compare(area.getText(0, area.length), "word word")
            verify(area.font.pointSize > 8)
            verify(editor.contentHeightWithMargins <= 300)
            area.font.pointSize = area.font.pointSize + 1
            verify(editor.contentHeightWithMargins > 300, "one point more would no longer fit")
        }

        function test_postItFontStopsAt240() {
            var editor = makeEditor({ postit: true, width: 1500, height: 900, focus: true })
            editor.textArea.insert(0, "a b c")
            editor.textArea.remove(1, editor.textArea.length)
            compare(editor.textArea.font.pointSize, 240)
        }

        function test_textBoxGrowsWithItsText() {
            var editor = makeEditor({ width: 300, height: 80, focus: true })
            editor.textArea.insert(0, words(40))
            verify(editor.shape.height > 80)
            compare(editor.shape.height, editor.contentHeightWithMargins)
            compare(callLog.lastArguments("canvas.updateText")[0], "textItem")
        }

        function test_firstFocusLocksOnlyItemsMadeHere_data() {
            return [
                { tag: "made here", byUser: true, locks: 1 },
                { tag: "made elsewhere", byUser: false, locks: 0 }
            ]
        }

        function test_firstFocusLocksOnlyItemsMadeHere(data) {
            var editor = makeEditor({ byUser: data.byUser, text: "Hello", focus: data.byUser })
            editor.textArea.forceActiveFocus()
            verify(editor.textArea.activeFocus)
            compare(callLog.count("canvas.lock"), data.locks)
            canvas.forceActiveFocus()
            editor.textArea.forceActiveFocus()
            compare(callLog.count("canvas.lock"), data.locks)
        }

        // The editor marks its item as being edited before it takes the focus: the board then
        // keeps the item above its cache, where no move takes the focus from the editor. The
        // canvas hears that an editor is open (a press on the board only closes it) until the
        // focus leaves, and the mark goes with the focus.
        function test_editingIsMarkedBeforeTheFocus() {
            var editor = makeEditor({ text: "Hello" })
            var marks = []
            editor.shape.editingChanged.connect(function () {
                marks.push(editor.shape.editing + " with focus " + editor.textArea.activeFocus)
            })
            editor.edit()
            verify(editor.textArea.activeFocus)
            compare(marks, ["true with focus false"])
            verify(canvas.textEditorActive)
            canvas.forceActiveFocus()
            compare(marks, ["true with focus false", "false with focus false"])
            verify(!canvas.textEditorActive)
        }

        // The board lets go of the item while it is written (deleted by another hub, or gone with
        // the board): its editing ends from outside. The editor lets the focus go and stores,
        // sends and deletes nothing of it, also as the text changes afterwards.
        function test_itemLetGoWhileWritten() {
            var editor = makeEditor({ byUser: true, text: "Hello" })
            editor.edit()
            compare(callLog.count("canvas.lock"), 1)
            callLog.clear()
            editor.shape.editing = false
            verify(!editor.textArea.activeFocus)
            editor.textArea.insert(editor.textArea.length, " more")
            canvas.forceActiveFocus()
            editor.edit()
            verify(!editor.textArea.activeFocus)
            compare(callLog.entries, [])
        }

        // A text box that grew with its text while it was written is stored with its new size,
        // not only its text, also when its width stays.
        function test_grownTextBoxStoresItsSize() {
            var editor = makeEditor({ width: 900, height: 400, text: "Hello" })
            editor.edit()
            canvas.forceActiveFocus()
            var width = editor.shape.width
            var height = editor.shape.height
            editor.edit()
            editor.textArea.insert(editor.textArea.length, "<br>Hello<br>Hello")
            verify(editor.shape.height > height)
            canvas.forceActiveFocus()
            compare(editor.shape.width, width)
            compare(callLog.count("shape.resizeFinished"), 2)
            compare(callLog.lastArguments("shape.resizeFinished")[3], editor.shape.height)
            compare(callLog.count("shape.setText"), 0)
        }

        function test_textBoxShrinksToItsText() {
            var editor = makeEditor({ width: 900, height: 400, text: "Hi", focus: true })
            verify(editor.textToolbar.visible)
            canvas.forceActiveFocus()
            verify(!editor.textToolbar.visible)
            var area = editor.textArea
            // The text's own size and the margins on both sides (give or take the cursor).
            fuzzyCompare(editor.shape.width, area.contentWidth + 40, 5)
            fuzzyCompare(editor.shape.height, area.contentHeight + 40, 5)
            verify(editor.shape.width < 900)
            compare(callLog.count("shape.resizeFinished"), 1)
            compare(callLog.count("shape.setText"), 0)
            compare(callLog.count("canvas.unlock"), 1)
        }

        function test_unchangedTextIsStored() {
            var editor = makeEditor({ postit: true, width: 300, height: 300, text: "Note", focus: true })
            canvas.forceActiveFocus()
            compare(callLog.count("shape.resizeFinished"), 0)
            compare(callLog.lastArguments("shape.setText")[1], true)
        }

        function test_noteColourChangeIsStored() {
            var editor = makeEditor({ postit: true, width: 300, height: 300, text: "Note", focus: true })
            editor.shape.backgroundColor = "#7ed321"
            canvas.forceActiveFocus()
            compare(callLog.lastArguments("shape.resizeFinished")[4], true)
        }

        function test_emptyTextIsDeleted() {
            var editor = makeEditor({ byUser: true, focus: true })
            canvas.forceActiveFocus()
            compare(callLog.entries.slice(-2), ["canvas.unlock", "canvas.deleteItem"])
            compare(callLog.lastArguments("canvas.deleteItem"), ["textItem", true])
        }

        // A text beyond what can be shown opens an empty, read-only editor; leaving it keeps the
        // item and its stored text.
        function test_textTooLargeToShowIsKept() {
            var paragraphs = []
            for (var i = 0; i < 600; ++i)
                paragraphs.push("<p><b>line " + i + "</b></p>")
            var editor = makeEditor({ text: paragraphs.join(""), focus: true })
            verify(editor.withheld)
            verify(editor.textArea.readOnly)
            canvas.forceActiveFocus()
            compare(callLog.count("canvas.deleteItem"), 0)
            compare(callLog.count("shape.setText"), 0)
            compare(callLog.count("shape.resizeFinished"), 0)
            compare(callLog.count("canvas.unlock"), 1)
        }

        function test_textFromElsewhere_data() {
            return [
                { tag: "formatted text", text: "<b>After</b> all", shown: "After all", named: "" },
                { tag: "with a picture", text: "<b>After</b><img src=\"http://127.0.0.1:9/tracker.png\"> all", shown: "After all", named: "tracker.png" },
                { tag: "with a background picture", text: "<p style=\"background-image: url(file:///etc/hostname)\"><b>After</b> all</p>", shown: "After all", named: "hostname" },
                { tag: "with a table background", text: "<table background=\"file:///etc/hostname\"><tr><td><b>After</b> all</td></tr></table>", shown: "After all", named: "hostname" }
            ]
        }

        // A change from another hub is shown, not sent back. What its rich text names (pictures,
        // backgrounds) the text area would load from the network or any file: it is left out,
        // and the text keeps the editor's font.
        function test_textFromElsewhere(data) {
            var editor = makeEditor({ text: "Before", postit: true, width: 600, height: 400 })
            var area = editor.textArea
            editor.shape.content = data.text
            editor.shape.textChanged("id", false)
            verify(area.getText(0, area.length).indexOf(data.shown) >= 0, area.getText(0, area.length))
            compare(callLog.count("canvas.updateText"), 0)
            verify(area.text.indexOf("<b>") >= 0 || area.text.indexOf("font-weight:600") >= 0, "the formatting stays")
            if (data.named !== "")
                verify(area.text.indexOf(data.named) < 0, area.text)
            var before = area.contentHeight
            area.font.pointSize = area.font.pointSize * 2
            verify(area.contentHeight > before * 1.5, "the editor's font applies")
        }

        // The first text too.
        function test_firstTextWithAPicture() {
            var editor = makeEditor({ text: "<p>Note<img src=\"file:///etc/hostname\"></p>" })
            compare(editor.textArea.getText(0, editor.textArea.length).trim(), "Note")
            verify(editor.textArea.text.indexOf("hostname") < 0)
        }

        function test_toolbarKeepsItsSizeOnScreen() {
            var editor = makeEditor({ text: "Zoom", focus: true })
            container.currentZoomFactor = 2
            compare(editor.textToolbar.scale, 0.5)
        }

        function test_toolbarButtons() {
            var editor = makeEditor({ text: "Format", focus: true })
            var toolbar = editor.textToolbar
            verify(findChild(toolbar, "sizeBox").visible)
            verify(!findChild(toolbar, "backgroundColorButton").visible)
            mouseClick(findChild(toolbar, "boldButton"))
            verify(editor.shape.bold)
            mouseClick(findChild(toolbar, "boldButton"))
            verify(!editor.shape.bold)
            mouseClick(findChild(toolbar, "alignRightButton"))
            compare(editor.shape.alignment, Qt.AlignRight)
            editor.shape.fontSize = 36
            compare(toolbar.sizeBox.currentIndex, 13)
            editor.shape.fontSize = 37
            compare(toolbar.sizeBox.currentIndex, 0)
            editor.shape.fontFamily = "No Such Family"
            verify(toolbar.specialFamily)
            compare(toolbar.familyBox.currentIndex, 0)
            mouseClick(findChild(toolbar, "deleteButton"))
            compare(callLog.entries.slice(-2), ["canvas.unlock", "canvas.deleteItem"])
        }

        function test_postItToolbar() {
            var editor = makeEditor({ postit: true, text: "Note", focus: true })
            verify(!findChild(editor.textToolbar, "sizeBox").visible)
            verify(findChild(editor.textToolbar, "backgroundColorButton").visible)
            verify(editor.textToolbar.width < makeEditor({ text: "Text" }).textToolbar.width)
        }

        function test_movingTheBox() {
            var editor = makeEditor({ text: "Move me" })
            var area = findChild(editor, "moveArea")
            verify(area.enabled)
            mousePress(area, 50, 50)
            mouseMove(area, 80, 70, -1, Qt.LeftButton)
            mouseMove(area, 150, 120, -1, Qt.LeftButton)
            mouseRelease(area, 150, 120)
            verify(editor.shape.x > 300)
            compare(callLog.entries.slice(0, 4), ["canvas.lock", "canvas.shapeClicked", "canvasManager.showVirtualKeyboard", "canvas.updatePosition"])
            compare(callLog.entries.slice(-4), ["canvas.unlock", "canvas.endUpdatePosition", "shape.dragFinished", "canvas.shapeReleased"])
            compare(callLog.lastArguments("shape.dragFinished"), [editor.shape.x, editor.shape.y])
            compare(editor.shape.currentState, MoxelTypes.Drawed)
            verify(!editor.textArea.activeFocus)
            // Locked by another hub: the box stays.
            editor.shape.currentState = MoxelTypes.Locked
            verify(!area.enabled)
        }

        function test_documentAddress_data() {
            return [
                { tag: "plain", url: "https://cloud.test/doc/7", name: "Boardroom 3",
                  expected: "https://cloud.test/doc/7?ts=1700000000000&authTokenHeader=X-Api-Token&user=Boardroom%203" },
                { tag: "name with query characters", url: "https://cloud.test/doc/7", name: "A&B=C #1?",
                  expected: "https://cloud.test/doc/7?ts=1700000000000&authTokenHeader=X-Api-Token&user=A%26B%3DC%20%231%3F" },
                { tag: "address with a query", url: "https://cloud.test/view?id=7", name: "Hub",
                  expected: "https://cloud.test/view?id=7&ts=1700000000000&authTokenHeader=X-Api-Token&user=Hub" }
            ]
        }

        function test_documentAddress(data) {
            var address = DocumentAddress.pageAddress(data.url, 1700000000000, data.name)
            compare(address, data.expected)
            verify(address.indexOf("authTokenContent") < 0)
        }

        Component {
            id: editorComponent
            TextEditor {}
        }
    }
}
