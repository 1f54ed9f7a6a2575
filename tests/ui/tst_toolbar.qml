import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/qml-hub-board-elements"
import "qrc:/app_colors.js" as AppColors
import "qrc:/config.js" as Config

// The board's toolbar on a recording canvas at 1920 x 1080: the ring of tools, what each button
// and sub-button sets on the canvas, pictures and documents from the file dialog with the size
// limit, snapshots, the clean-board and error dialogs, shortcuts and the rubbish bin.
Item {
    id: root
    width: 1920
    height: 1080

    Loader {
        id: containerLoader
        anchors.fill: parent
        source: "qrc:/fakes/board/FakeBoardContainer.qml"
    }

    UiTestCase {
        id: testCase
        name: "Toolbar"
        when: windowShown

        readonly property var container: containerLoader.item
        property var canvas: null
        property var toolbar: null
        property var openDialog: null
        property var saveDialog: null

        function init() {
            callLog.clear()
            CANVAS_MANAGER.locked = false
            canvas = createTemporaryObject(Qt.createComponent("qrc:/fakes/board/FakeCanvas.qml"), container,
                                           { width: container.width, height: container.height, currentShape: MoxelTypes.None })
            var dialogs = Qt.createComponent("qrc:/fakes/FakeFileDialog.qml")
            openDialog = createTemporaryObject(dialogs, root)
            saveDialog = createTemporaryObject(dialogs, root)
            toolbar = makeToolbar(true)
            callLog.clear()
        }

        function makeToolbar(captureAllowed) {
            var made = createTemporaryObject(toolbarComponent, container, {
                target: canvas, container: container, openImageDialog: openDialog, saveImageDialog: saveDialog,
                captureWindowAllow: captureAllowed, x: 600, y: 300
            })
            verify(made !== null)
            return made
        }

        function click(button) {
            verify(button.visible, button.objectName)
            mouseClick(findChild(button, "touchArea"))
        }

        function openMenu() {
            if (!toolbar.pieMenu.checked)
                mouseClick(findChild(toolbar.pieMenu, "menuArea"))
            verify(toolbar.pieMenu.checked)
        }

        function sub(button, name) {
            var found = findChild(button.subMenu, name)
            verify(found !== null, name)
            return found
        }

        function checkedButtons() {
            return toolbar.pieMenu.buttons.filter(function (b) { return b.checked }).map(function (b) { return b.objectName })
        }

        function test_startsWithThePen() {
            compare(canvas.currentShape, MoxelTypes.Pen)
            compare(checkedButtons(), ["penButton"])
            compare(toolbar.pieMenu.selectedTool, MoxelTypes.Pen)
            verify(!toolbar.pieMenu.checked)
            verify(!toolbar.penButton.subMenuVisible)
        }

        function test_eightButtonsOf45Degrees_data() {
            return [
                { tag: "with the desktop capture", captureAllowed: true, last: "mediaButton", hidden: "attachImageButton" },
                { tag: "without it", captureAllowed: false, last: "attachImageButton", hidden: "mediaButton" }
            ]
        }

        function test_eightButtonsOf45Degrees(data) {
            toolbar = makeToolbar(data.captureAllowed)
            openMenu()
            var shown = toolbar.pieMenu.visibleButtons()
            compare(shown.length, 8)
            compare(shown.map(function (b) { return b.objectName }),
                    ["eraserButton", "textButton", "shapeButton", "highlightButton", "penButton", "selectButton", "cameraButton", data.last])
            var ring = findChild(toolbar.pieMenu, "ringLayer")
            var centre = ring.mapToItem(root, ring.width / 2, ring.height / 2)
            for (var i = 0; i < shown.length; ++i) {
                var button = shown[i]
                compare(button.arc, 45)
                compare(button.rotation, i * 45)
                verify(button.visible)
                // The sector's middle lies in its direction from the menu's centre.
                var middle = findChild(button, "touchArea")
                var p = middle.mapToItem(root, middle.width / 2, middle.height / 2)
                fuzzyCompare(Math.atan2(p.y - centre.y, p.x - centre.x) * 180 / Math.PI, i * 45 > 180 ? i * 45 - 360 : i * 45, 0.5)
            }
            verify(!toolbar[data.hidden].visible)
        }

        function test_toolButtonsSetTheCanvas_data() {
            return [
                { tag: "eraser", button: "eraserButton", shape: MoxelTypes.Eraser, color: "black", width: 6, brush: "transparent" },
                { tag: "text", button: "textButton", shape: MoxelTypes.Text, color: "black", width: 6, brush: "transparent" },
                { tag: "shape", button: "shapeButton", shape: MoxelTypes.Rectangle, color: "black", width: 6, brush: "transparent" },
                { tag: "highlighter", button: "highlightButton", shape: MoxelTypes.Highlight, color: AppColors.h_yellow, width: 25, brush: "transparent" },
                { tag: "select", button: "selectButton", shape: MoxelTypes.Cursor, color: "black", width: 6, brush: "transparent" }
            ]
        }

        function test_toolButtonsSetTheCanvas(data) {
            canvas.lineColor = "black"
            canvas.lineWidth = 1
            openMenu()
            var button = toolbar[data.button]
            click(button)
            compare(canvas.currentShape, data.shape)
            verify(Qt.colorEqual(canvas.lineColor, data.color), String(canvas.lineColor))
            compare(canvas.lineWidth, data.width)
            verify(Qt.colorEqual(canvas.brushColor, data.brush))
            compare(checkedButtons(), [data.button])
            compare(toolbar.pieMenu.previousButton, toolbar.penButton)
            verify(button.subMenuVisible)
            // Another button's sub-menu closes; a second click closes its own.
            click(toolbar.penButton)
            verify(!button.subMenuVisible)
            verify(toolbar.penButton.subMenuVisible)
            click(toolbar.penButton)
            verify(!toolbar.penButton.subMenuVisible)
            compare(checkedButtons(), ["penButton"])
        }

        function test_penChoices() {
            openMenu()
            click(toolbar.penButton)
            click(sub(toolbar.penButton, "penRedButton"))
            verify(Qt.colorEqual(canvas.lineColor, AppColors.red))
            click(sub(toolbar.penButton, "penThickButton"))
            compare(canvas.lineWidth, Math.round(Units.dp(18)))
            click(sub(toolbar.penButton, "lineButton"))
            compare(canvas.currentShape, MoxelTypes.Line)
            compare(toolbar.pieMenu.selectedTool, MoxelTypes.Line)
            verify(sub(toolbar.penButton, "lineButton").checked)
            verify(!sub(toolbar.penButton, "penToolButton").checked)
            // Another tool and back: the pen's choices come back with it.
            click(toolbar.eraserButton)
            compare(canvas.lineWidth, 6)
            click(toolbar.penButton)
            compare(canvas.currentShape, MoxelTypes.Line)
            compare(canvas.lineWidth, Math.round(Units.dp(18)))
            verify(Qt.colorEqual(canvas.lineColor, AppColors.red))
            verify(Qt.colorEqual(canvas.brushColor, "transparent"))
        }

        // The thick highlighter is 25 whether chosen in the sub-menu or brought back by the button.
        function test_thickHighlighterIsOneWidth() {
            openMenu()
            click(toolbar.highlightButton)
            compare(canvas.lineWidth, Config.maxHighlighterThickness)
            click(sub(toolbar.highlightButton, "highlightThinButton"))
            compare(canvas.lineWidth, 4)
            click(sub(toolbar.highlightButton, "highlightThickButton"))
            compare(canvas.lineWidth, 25)
            click(toolbar.penButton)
            click(toolbar.highlightButton)
            compare(canvas.lineWidth, 25)
            click(sub(toolbar.highlightButton, "highlightPinkButton"))
            verify(Qt.colorEqual(canvas.lineColor, AppColors.h_pink))
        }

        function test_shapeFill() {
            openMenu()
            click(toolbar.shapeButton)
            click(sub(toolbar.shapeButton, "shapeBlueButton"))
            verify(Qt.colorEqual(canvas.brushColor, "transparent"))
            var fill = sub(toolbar.shapeButton, "fillButton")
            click(fill)
            verify(fill.checked)
            verify(Qt.colorEqual(canvas.brushColor, AppColors.blue))
            verify(Qt.colorEqual(canvas.lineColor, AppColors.blue))
            click(sub(toolbar.shapeButton, "shapeGreenButton"))
            verify(Qt.colorEqual(canvas.brushColor, AppColors.green))
            click(sub(toolbar.shapeButton, "ellipseButton"))
            compare(canvas.currentShape, MoxelTypes.Ellipse)
            click(fill)
            verify(!fill.checked)
            verify(Qt.colorEqual(canvas.brushColor, "transparent"))
            verify(Qt.colorEqual(canvas.lineColor, AppColors.green))
        }

        function test_chosenFile_data() {
            return [
                { tag: "picture of 25 MiB", url: "file:///pictures/board.png", size: 26214400, call: "canvas.addImage" },
                { tag: "picture one byte larger", url: "file:///pictures/board.png", size: 26214401, call: "" },
                { tag: "upper-case picture", url: "file:///pictures/SCAN.JPEG", size: 1000, call: "canvas.addImage" },
                { tag: ".PDF", url: "file:///documents/Report.PDF", size: 50000000, call: "canvas.addOfficeDocument" },
                { tag: ".docx", url: "file:///documents/notes.docx", size: 2000, call: "canvas.addOfficeDocument" },
                { tag: "name ending in png without the dot", url: "file:///documents/logo-png", size: 10, call: "canvas.addOfficeDocument" }
            ]
        }

        function test_chosenFile(data) {
            openMenu()
            click(toolbar.mediaButton)
            compare(checkedButtons(), ["mediaButton"])
            compare(toolbar.pieMenu.selectedTool, MoxelTypes.Pen, "the media button leaves the tool")
            click(sub(toolbar.mediaButton, "attachImageSubButton"))
            compare(callLog.lastArguments("fileDialog.open")[1], container.startingFolder)
            openDialog.fileUrl = data.url
            openDialog.fileSize = data.size
            openDialog.accepted()
            compare(callLog.count("canvas.addImage") + callLog.count("canvas.addOfficeDocument"), data.call === "" ? 0 : 1)
            if (data.call !== "")
                compare(callLog.lastArguments(data.call), [data.url, canvas.width / 2, canvas.height / 2, true])
            compare(toolbar.fileSizeDialog.visible, data.call === "")
            // Then, whatever the file, the default tool.
            compare(canvas.currentShape, MoxelTypes.Cursor)
            compare(checkedButtons(), ["selectButton"])
        }

        function test_fileSizeDialog() {
            toolbar.placeFile("file:///pictures/huge.bmp", 26214401)
            var dialog = toolbar.fileSizeDialog
            verify(dialog.visible)
            compare(findChild(dialog, "message").text,
                    "Sorry, this image exceeds the maximum file size of 25MB.\nPlease choose another image.")
            compare(findChild(dialog, "message").textFormat, Text.PlainText)
            mouseClick(findChild(dialog, "chooseButton"))
            verify(!dialog.visible)
            compare(callLog.count("fileDialog.open"), 1)
            openDialog.rejected()
            compare(canvas.currentShape, MoxelTypes.Cursor)
            toolbar.placeFile("file:///pictures/huge.gif", 30000000)
            mouseClick(findChild(dialog, "cancelButton"))
            verify(!dialog.visible)
            compare(callLog.count("fileDialog.open"), 1)
        }

        // The plain attach button of a build without the desktop capture.
        function test_attachButton() {
            toolbar = makeToolbar(false)
            openMenu()
            click(toolbar.attachImageButton)
            compare(callLog.count("fileDialog.open"), 1)
            openDialog.rejected()
            compare(checkedButtons(), ["selectButton"])
            compare(callLog.count("canvas.addImage"), 0)
        }

        function test_snapshot() {
            openMenu()
            canvas.lineWidth = 18
            click(toolbar.cameraButton)
            compare(canvas.lineWidth, 6)
            compare(callLog.lastArguments("fileDialog.open"), ["*.*", container.startingFolder])
            saveDialog.fileUrl = "file:///srv/pictures/board.png"
            saveDialog.accepted()
            compare(callLog.lastArguments("canvas.saveSnapshot"), ["file:///srv/pictures/board.png"])
            compare(canvas.currentShape, MoxelTypes.Cursor)
            // Another user of the shared dialog is none of the toolbar's business.
            saveDialog.accepted()
            compare(callLog.count("canvas.saveSnapshot"), 1)
        }

        function test_snapshotFailure() {
            canvas.screenCaptured("/tmp/board.png", true)
            compare(callLog.count("container.showAlert"), 0)
            canvas.screenCaptured("/tmp/board.png", false)
            compare(callLog.lastArguments("container.showAlert"),
                    ["Error!", "There's been a problem saving the file.\r\nPlease check the file name and folder permissions."])
            container.alert.close()
        }

        function test_cleanBoardReturnsToThePreviousTool() {
            openMenu()
            click(toolbar.penButton)
            click(sub(toolbar.penButton, "penBlueButton"))
            click(toolbar.eraserButton)
            compare(canvas.currentShape, MoxelTypes.Eraser)
            click(sub(toolbar.eraserButton, "cleanBoardButton"))
            compare(callLog.count("container.openCleanBoardDialog"), 1)
            compare(callLog.count("canvas.clean"), 0)
            compare(canvas.currentShape, MoxelTypes.Pen)
            verify(Qt.colorEqual(canvas.lineColor, AppColors.blue))
            compare(checkedButtons(), ["penButton"])
            verify(!toolbar.eraserButton.subMenuVisible)
        }

        function test_uploadFailure() {
            CANVAS_MANAGER.uploadImageFailed()
            var dialog = toolbar.imageUploadErrorDialog
            verify(dialog.visible)
            compare(findChild(dialog, "message").text,
                    "Image upload has timed out.\nMake sure you are connected to the network and try again.")
            compare(findChild(dialog, "message").textFormat, Text.PlainText)
            mouseClick(findChild(dialog, "okButton"))
            verify(!dialog.visible)
        }

        function test_lockedBoard() {
            openMenu()
            CANVAS_MANAGER.locked = true
            toolbar.selectionStopped = false
            mouseClick(findChild(toolbar.eraserButton, "touchArea"))
            compare(canvas.currentShape, MoxelTypes.Pen)
            toolbar.selectionStopped = true
            click(toolbar.eraserButton)
            compare(canvas.currentShape, MoxelTypes.Eraser)
        }

        // A shape selected with the select tool: a button with colours opens its ring for the
        // selection and leaves the tool as it is; what is picked there restyles the selected shape.
        function selectAShape() {
            openMenu()
            click(toolbar.selectButton)
            click(sub(toolbar.selectButton, "selectionButton"))
            compare(canvas.currentShape, MoxelTypes.Selection)
            canvas.lineColor = "black"
            canvas.lineWidth = 6
            canvas.hasSelected = true
        }

        function test_restyleTheSelection_data() {
            return [
                { tag: "pen colour", button: "penButton", choice: "penRedButton", property: "lineColor", value: AppColors.red },
                { tag: "pen width", button: "penButton", choice: "penThickButton", property: "lineWidth", value: Math.round(Units.dp(18)) },
                { tag: "shape colour", button: "shapeButton", choice: "shapeBlueButton", property: "lineColor", value: AppColors.blue },
                { tag: "shape fill", button: "shapeButton", choice: "fillButton", property: "brushColor", value: "black" },
                { tag: "highlighter colour", button: "highlightButton", choice: "highlightPinkButton", property: "lineColor", value: AppColors.h_pink }
            ]
        }

        function test_restyleTheSelection(data) {
            selectAShape()
            var button = toolbar[data.button]
            click(button)
            compare(canvas.currentShape, MoxelTypes.Selection)
            verify(canvas.hasSelected)
            verify(button.subMenuVisible)
            compare(checkedButtons(), [data.button])
            compare(toolbar.pieMenu.selectedButton, toolbar.selectButton)
            click(sub(button, data.choice))
            if (data.property === "lineWidth")
                compare(canvas.lineWidth, data.value)
            else
                verify(Qt.colorEqual(canvas[data.property], data.value), String(canvas[data.property]))
            compare(canvas.currentShape, MoxelTypes.Selection)
            verify(canvas.hasSelected)
            // Leaving the ring gives the menu back to the select tool, the selection kept.
            click(button)
            verify(!button.subMenuVisible)
            compare(checkedButtons(), ["selectButton"])
            compare(canvas.currentShape, MoxelTypes.Selection)
            verify(canvas.hasSelected)
        }

        // How the ring for a selection ends: the selection goes, the menu closes, a tool of the
        // ring is picked (it becomes the canvas's tool with the button's colour and width), another
        // button is chosen.
        function test_restyleEnds_data() {
            return [
                { tag: "selection gone", end: "deselect", checked: ["selectButton"], shape: MoxelTypes.Selection },
                { tag: "menu closed", end: "close", checked: ["selectButton"], shape: MoxelTypes.Selection },
                { tag: "tool of the ring", end: "lineButton", checked: ["penButton"], shape: MoxelTypes.Line },
                { tag: "another button", end: "eraserButton", checked: ["eraserButton"], shape: MoxelTypes.Eraser }
            ]
        }

        function test_restyleEnds(data) {
            selectAShape()
            click(toolbar.penButton)
            click(sub(toolbar.penButton, "penGreenButton"))
            if (data.end === "deselect")
                canvas.hasSelected = false
            else if (data.end === "close")
                mouseClick(findChild(toolbar.pieMenu, "menuArea"))
            else if (data.end === "lineButton")
                click(sub(toolbar.penButton, "lineButton"))
            else
                click(toolbar[data.end])
            compare(checkedButtons(), data.checked)
            compare(canvas.currentShape, data.shape)
            compare(toolbar.pieMenu.selectedTool, data.shape)
            if (data.end === "lineButton") {
                verify(Qt.colorEqual(canvas.lineColor, AppColors.green))
                verify(toolbar.penButton.subMenuVisible)
            } else {
                verify(!toolbar.penButton.expanded)
            }
        }

        // Without a selection, or with the cursor, a button with colours takes its tool as ever.
        function test_noSelectionNoRestyle_data() {
            return [
                { tag: "nothing selected", tool: "selectionButton", selected: false },
                { tag: "cursor", tool: "cursorButton", selected: true }
            ]
        }

        function test_noSelectionNoRestyle(data) {
            openMenu()
            click(toolbar.selectButton)
            click(sub(toolbar.selectButton, data.tool))
            canvas.hasSelected = data.selected
            click(toolbar.penButton)
            compare(canvas.currentShape, MoxelTypes.Pen)
            compare(checkedButtons(), ["penButton"])
            compare(toolbar.pieMenu.selectedButton, toolbar.penButton)
        }

        function test_closingTheMenuClosesSubMenus() {
            openMenu()
            click(toolbar.shapeButton)
            verify(toolbar.shapeButton.subMenuVisible)
            mouseClick(findChild(toolbar.pieMenu, "menuArea"))
            verify(!toolbar.pieMenu.checked)
            verify(!toolbar.shapeButton.expanded)
            openMenu()
            verify(!toolbar.shapeButton.subMenuVisible)
        }

        // A shortcut made from the pen's line sub-button replays the pen, the line, the colour and
        // the width; dropped on the rubbish bin it is gone.
        function test_shortcut() {
            var bin = createTemporaryObject(binComponent, container, { initialX: 1920, initialY: 1080, state: "showed" })
            tryCompare(bin, "x", 1820, 2000)
            openMenu()
            click(toolbar.penButton)
            click(sub(toolbar.penButton, "penGreenButton"))
            click(sub(toolbar.penButton, "penThinButton"))
            var lineButton = sub(toolbar.penButton, "lineButton")
            var area = findChild(lineButton, "touchArea")
            mousePress(area)
            tryVerify(function () { return toolbar.pieMenu.shortCuts.length === 1 }, 3000)
            mouseRelease(area)
            var shortcut = toolbar.pieMenu.shortCuts[0]
            compare(shortcut.buttons.map(function (b) { return b.objectName }),
                    ["penButton", "lineButton", "penGreenButton", "penThinButton"])
            compare(shortcut.currentShape, MoxelTypes.Line)
            compare(shortcut.lineWidth, 2)
            verify(!shortcut.fillShape)
            compare(shortcut.borderWidth, 1)

            // Elsewhere on the board, another tool, then the shortcut.
            shortcut.x = 200
            shortcut.y = 700
            click(toolbar.highlightButton)
            mouseClick(shortcut)
            compare(canvas.currentShape, MoxelTypes.Line)
            verify(Qt.colorEqual(canvas.lineColor, AppColors.green))
            compare(canvas.lineWidth, 2)
            verify(Qt.colorEqual(canvas.brushColor, "transparent"))
            compare(checkedButtons(), ["penButton"])
            verify(shortcut.selected)
            click(toolbar.eraserButton)
            verify(!shortcut.selected)

            // Dragged onto the bin and let go there.
            var destroyed = signalSpyFor(shortcut.Component, "destruction")
            var overBin = signalSpyFor(toolbar.pieMenu, "shortCutOverRubbishBinChanged")
            var target = bin.mapToItem(root, bin.width / 2, bin.height / 2)
            mousePress(shortcut)
            for (var i = 1; i <= 10; ++i) {
                var start = Qt.point(225, 725)
                mouseMove(root, start.x + (target.x - start.x) * i / 10, start.y + (target.y - start.y) * i / 10, -1, Qt.LeftButton)
            }
            verify(toolbar.pieMenu.draggingShortCut)
            // Drop areas learn of a drag's moves through the event loop.
            tryVerify(function () { return toolbar.pieMenu.shortCutOverRubbishBin }, 2000)
            mouseRelease(root, target.x, target.y)
            tryCompare(destroyed, "count", 1, 2000)
            compare(toolbar.pieMenu.shortCuts.length, 0)
            verify(!toolbar.pieMenu.draggingShortCut)
            verify(overBin.count >= 2)
        }

        function test_shortcutBorderTellsTheWidth_data() {
            return [
                { tag: "thin pen", shape: MoxelTypes.Pen, width: 2, border: 1 },
                { tag: "medium pen", shape: MoxelTypes.Pen, width: 6, border: Units.dp(3) },
                { tag: "thick pen", shape: MoxelTypes.Pen, width: 18, border: Units.dp(5) },
                { tag: "thin highlighter", shape: MoxelTypes.Highlight, width: 4, border: 1 },
                { tag: "medium highlighter", shape: MoxelTypes.Highlight, width: 10, border: Units.dp(3) },
                { tag: "thick highlighter", shape: MoxelTypes.Highlight, width: 25, border: Units.dp(5) }
            ]
        }

        function test_shortcutBorderTellsTheWidth(data) {
            var shortcut = createTemporaryObject(shortcutComponent, container, { currentShape: data.shape, lineWidth: data.width })
            compare(shortcut.borderWidth, data.border)
        }

        function test_captureWindow() {
            var window = toolbar.Window.window
            var finished = signalSpyFor(canvas, "captureFinished")
            openMenu()
            click(toolbar.mediaButton)
            click(sub(toolbar.mediaButton, "captureDesktopButton"))
            var capture = toolbar.captureWindow
            verify(capture !== null)
            tryCompare(capture, "visible", true)
            compare(capture.title, "Capture Desktop")
            compare(findChild(capture.contentItem, "label").text, "When ready click ‘capture desktop'\nto grab your entire desktop")
            compare(findChild(capture.contentItem, "label").textFormat, Text.PlainText)
            if (Qt.platform.pluginName === "xcb")
                tryCompare(window, "visible", false)
            else
                compare(window.opacity, 0)
            // Closed without capturing: the capture is over.
            capture.close()
            compare(finished.count, 1)
            tryCompare(window, "visible", true)
            compare(window.opacity, 1)
            compare(toolbar.captureWindow, null)
            compare(callLog.count("canvas.attachDesktopScreenshot"), 0)
            compare(canvas.currentShape, MoxelTypes.Cursor)

            // With the button, the canvas captures and says when it is done.
            toolbar.openCaptureWindow()
            capture = toolbar.captureWindow
            tryCompare(capture, "visible", true)
            mouseClick(findChild(capture.contentItem, "captureButton"))
            compare(callLog.count("canvas.attachDesktopScreenshot"), 1)
            compare(finished.count, 1)
            canvas.captureFinished()
            tryCompare(window, "visible", true)
            compare(toolbar.captureWindow, null)
        }

        function test_undoRedoButtons() {
            var buttons = createTemporaryObject(undoRedoComponent, container)
            var undo = signalSpyFor(buttons, "undoClicked")
            var redo = signalSpyFor(buttons, "redoClicked")
            mouseClick(findChild(buttons, "undoButton"))
            mouseClick(findChild(buttons, "redoButton"))
            compare(undo.count + redo.count, 0)
            buttons.undoEnabled = true
            mouseClick(findChild(buttons, "undoButton"))
            mouseClick(findChild(buttons, "redoButton"))
            compare([undo.count, redo.count], [1, 0])
            buttons.redoEnabled = true
            mouseClick(findChild(buttons, "redoButton"))
            compare(redo.count, 1)
        }

        function test_zoomBounds() {
            var bottom = createTemporaryObject(bottomToolbarComponent, container)
            compare(bottom.minimumCanvasZoomValue, 0.5)
            compare(bottom.maximumCanvasZoomValue, 1.5)
            compare(bottom.canvasZoomValue, 1)
            var clicked = signalSpyFor(bottom.zoomInButton, "clicked")
            mouseClick(bottom.zoomInButton)
            compare(clicked.count, 1)
            mouseClick(bottom.compassButton)
            verify(bottom.compassButton.checked)
        }

        function test_rubbishBinStates() {
            var bin = createTemporaryObject(binComponent, container, { initialX: 1920, initialY: 1080 })
            compare(bin.state, "hidden")
            compare(bin.y, 1080 - 50)
            bin.state = "showed"
            tryCompare(bin, "x", 1920 - 100, 2000)
            tryCompare(bin, "opacity", 1, 2000)
            bin.state = "open"
            tryCompare(bin, "width", 50 * 1.3, 2000)
            compare(String(bin.source), Config.rubbishBinHoverImage.asset)
        }

        // The toolbar's own pictures are in the resources at their design size.
        function test_pictures_data() {
            var records = [Config.rubbishBinImage, Config.rubbishBinHoverImage]
            Object.keys(Config.toolbarIcons).forEach(function (key) { records.push(Config.toolbarIcons[key]) })
            return records.map(function (record) { return { tag: record.asset, record: record } })
        }

        function test_pictures(data) {
            var size = testSupport.imageSize(data.record.asset)
            compare([size.width, size.height], [data.record.width, data.record.height])
            verify(testSupport.imageReadable(data.record.asset))
        }

        Component {
            id: toolbarComponent
            CanvasToolbar {}
        }

        Component {
            id: binComponent
            RubbishBin {}
        }

        Component {
            id: shortcutComponent
            ShortCutTool {}
        }

        Component {
            id: undoRedoComponent
            UndoRedoButtons {}
        }

        Component {
            id: bottomToolbarComponent
            BottomToolbar {}
        }
    }
}
