import QtQuick 2.15
import QtTest 1.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/qml-hub-board-elements"

// Pictures of the board's toolbar in each of its states at 1920 x 1080, for a person to look at.
// They are written under the build directory (test-screenshots/) and their paths printed.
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
        name: "ToolbarScreenshots"
        when: windowShown

        readonly property var container: containerLoader.item
        property string folder: testSupport.screenshotFolder
        property var canvas: null
        property var toolbar: null
        property var bin: null

        function initTestCase() {
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
        }

        function init() {
            canvas = createTemporaryObject(Qt.createComponent("qrc:/fakes/board/FakeCanvas.qml"), container,
                                           { width: container.width, height: container.height, color: "#f7f7f5" })
            var dialogs = Qt.createComponent("qrc:/fakes/FakeFileDialog.qml")
            toolbar = createTemporaryObject(toolbarComponent, container, {
                target: canvas, container: container, captureWindowAllow: true, x: 785, y: 365,
                openImageDialog: createTemporaryObject(dialogs, root), saveImageDialog: createTemporaryObject(dialogs, root)
            })
            createTemporaryObject(sideButtonsComponent, container)
            bin = createTemporaryObject(binComponent, container, { initialX: container.width, initialY: container.height - 24 })
        }

        // settle: time for the animations of the shot (the rubbish bin's take 500 ms).
        function shoot(name, settle) {
            wait(settle === undefined ? 250 : settle)
            waitForRendering(root, 2000)
            var image = grabImage(root)
            compare(image.width, 1920)
            compare(image.height, 1080)
            var path = folder + "/" + name + ".png"
            image.save(path)
            verify(testSupport.resourceExists(path), path)
            testSupport.announce("Screenshot: " + path)
        }

        function click(button) {
            mouseClick(findChild(button, "touchArea"))
        }

        function sub(button, name) {
            return findChild(button.subMenu, name)
        }

        function open() {
            mouseClick(findChild(toolbar.pieMenu, "menuArea"))
        }

        function test_01_closed() {
            shoot("toolbar-01-closed")
        }

        function test_02_open() {
            open()
            shoot("toolbar-02-open")
        }

        function test_03_penMenu() {
            open()
            click(toolbar.penButton)
            click(sub(toolbar.penButton, "penRedButton"))
            click(sub(toolbar.penButton, "penThickButton"))
            shoot("toolbar-03-pen-menu")
        }

        function test_04_shapeMenu() {
            open()
            click(toolbar.shapeButton)
            click(sub(toolbar.shapeButton, "shapeBlueButton"))
            click(sub(toolbar.shapeButton, "fillButton"))
            click(sub(toolbar.shapeButton, "ellipseButton"))
            shoot("toolbar-04-shape-menu")
        }

        function test_05_highlighterMenu() {
            open()
            click(toolbar.highlightButton)
            click(sub(toolbar.highlightButton, "highlightPinkButton"))
            shoot("toolbar-05-highlighter-menu")
        }

        function test_06_eraserMenu() {
            open()
            click(toolbar.eraserButton)
            shoot("toolbar-06-eraser-menu")
        }

        function test_07_textAndSelectMenus() {
            open()
            click(toolbar.textButton)
            click(sub(toolbar.textButton, "postItButton"))
            shoot("toolbar-07-text-menu")
            click(toolbar.selectButton)
            shoot("toolbar-08-select-menu")
        }

        function test_09_mediaMenu() {
            open()
            click(toolbar.mediaButton)
            shoot("toolbar-09-media-menu")
        }

        function test_10_closedWithAnotherTool() {
            open()
            click(toolbar.highlightButton)
            open()
            shoot("toolbar-10-closed-highlighter")
        }

        function test_11_shortcutsAndBin() {
            open()
            click(toolbar.penButton)
            click(sub(toolbar.penButton, "penBlueButton"))
            var first = toolbar.pieMenu.createShortCut(sub(toolbar.penButton, "penToolButton"), Qt.point(300, 900))
            first.dropped()
            click(toolbar.highlightButton)
            var second = toolbar.pieMenu.createShortCut(sub(toolbar.highlightButton, "highlightGreenButton"), Qt.point(380, 900))
            second.dropped()
            click(toolbar.shapeButton)
            click(sub(toolbar.shapeButton, "shapeRedButton"))
            click(sub(toolbar.shapeButton, "shapeThickButton"))
            var third = toolbar.pieMenu.createShortCut(sub(toolbar.shapeButton, "rectangleButton"), Qt.point(460, 900))
            third.dropped()
            open()
            mouseClick(first)
            bin.state = "showed"
            shoot("toolbar-11-shortcuts-and-bin", 700)
            bin.state = "open"
            shoot("toolbar-12-bin-open", 700)
            ;[first, second, third].forEach(function (shortcut) { shortcut.destroy() })
        }

        function test_13_fileSizeDialog() {
            toolbar.placeFile("file:///pictures/huge.png", 26214401)
            shoot("toolbar-13-file-size-dialog")
        }

        function test_14_uploadError() {
            CANVAS_MANAGER.uploadImageFailed()
            shoot("toolbar-14-upload-error")
            mouseClick(findChild(toolbar.imageUploadErrorDialog, "okButton"))
        }

        function test_15_snapshotError() {
            canvas.screenCaptured("/tmp/board.png", false)
            shoot("toolbar-15-snapshot-error")
            container.alert.close()
        }

        Component {
            id: toolbarComponent
            CanvasToolbar {}
        }

        Component {
            id: binComponent
            RubbishBin {}
        }

        // The board's side buttons as the board's screen places them.
        Component {
            id: sideButtonsComponent
            Item {
                anchors.fill: parent
                UndoRedoButtons {
                    x: parent.width - width - 24
                    y: 360
                    undoEnabled: true
                }
                BottomToolbar {
                    x: parent.width - width - 24
                    y: 560
                }
            }
        }
    }
}
