import QtQuick 2.15
import QtTest 1.15
import Moxel 1.0
import "qrc:/components"

// The gesture components of the board's items, driven with synthesised touches on a recording
// canvas: one finger drags, two fingers pinch and turn within the size limits, the rubbish bin
// takes what is dropped on it, items that others hold ignore touches, and the resize handles keep
// their minimum.
Item {
    id: root
    width: 1600
    height: 1000

    Loader {
        id: canvasLoader
        anchors.fill: parent
        source: "qrc:/fakes/board/FakeCanvas.qml"
    }

    UiTestCase {
        id: testCase
        name: "Gestures"
        when: windowShown

        readonly property var canvas: canvasLoader.item
        property var shapeComponent: Qt.createComponent("qrc:/fakes/board/FakeShape.qml")

        function init() {
            callLog.clear()
            canvas.currentShape = MoxelTypes.Cursor
            canvas.eraserMode = false
            canvas.touchMode = false
            canvas.touchActions = true
            canvas.rubbishBinArea = Qt.rect(1400, 800, 150, 150)
            canvas.scale = 1
        }

        // An item on the canvas with its gesture frame, as the workspace screen lays it out.
        function makeItem(x, y, width, height) {
            compare(shapeComponent.status, Component.Ready, shapeComponent.errorString())
            var shape = createTemporaryObject(shapeComponent, canvas, { objectName: "shape", x: x, y: y, width: width, height: height })
            var frame = createTemporaryObject(frameComponent, shape, { shape: shape, target: canvas })
            verify(frame !== null)
            return { shape: shape, frame: frame }
        }

        // Two fingers placed at distance apart, level, about the point (cx, cy) of the canvas.
        function pressTwo(cx, cy, distance) {
            var touch = touchEvent(canvas)
            touch.press(0, canvas, cx - distance / 2, cy).commit()
            touch.stationary(0).press(1, canvas, cx + distance / 2, cy).commit()
            return touch
        }

        // The fingers moved to distance apart, turned by angle degrees, about (cx, cy).
        function spread(touch, cx, cy, distance, angle) {
            var a = (angle || 0) * Math.PI / 180
            var hx = Math.cos(a) * distance / 2
            var hy = Math.sin(a) * distance / 2
            touch.move(0, canvas, cx - hx, cy - hy).move(1, canvas, cx + hx, cy + hy).commit()
        }

        function releaseTwo(touch, cx, cy) {
            touch.release(0, canvas, cx, cy).release(1, canvas, cx, cy).commit()
        }

        function test_oneFingerDrags() {
            var item = makeItem(200, 200, 300, 200)
            var touch = touchEvent(canvas)
            touch.press(0, canvas, 300, 300).commit()
            compare(item.shape.currentState, MoxelTypes.Selected)
            compare(callLog.entries, ["canvas.shapeClicked", "canvas.lock"])
            touch.move(0, canvas, 340, 320).commit()
            touch.move(0, canvas, 400, 350).commit()
            compare(item.shape.x, 300)
            compare(item.shape.y, 250)
            compare(callLog.count("canvas.updatePosition"), 2)
            compare(callLog.lastArguments("canvas.updatePosition"), ["shape", 60, 30])
            touch.release(0, canvas, 400, 350).commit()
            compare(item.shape.currentState, MoxelTypes.Drawed)
            compare(callLog.entries.slice(-4), ["canvas.shapeReleased", "canvas.endUpdatePosition", "shape.dragFinished", "canvas.unlock"])
            compare(callLog.lastArguments("shape.dragFinished"), [300, 250])
            compare(callLog.count("canvas.lock"), 1)
        }

        // The drag follows the finger on screen whatever the board's zoom.
        function test_dragOnAZoomedCanvas() {
            var item = makeItem(200, 200, 300, 200)
            canvas.scale = 2
            var touch = touchEvent(root)
            var start = canvas.mapToItem(root, 300, 300)
            touch.press(0, root, start.x, start.y).commit()
            touch.move(0, root, start.x + 100, start.y + 40).commit()
            compare(item.shape.x, 250)
            compare(item.shape.y, 220)
            touch.release(0, root, start.x + 100, start.y + 40).commit()
        }

        // However many updates arrive on the way, the fingers twice as far apart on the canvas
        // as when the pinch started leave the item at twice its scale.
        function test_pinchToTwiceStaysTwice() {
            var item = makeItem(400, 300, 400, 300)
            var started = signalSpyFor(item.frame.pinchArea, "pinchStarted")
            var touch = pressTwo(600, 450, 200)
            compare(callLog.count("canvas.lock"), 1)
            spread(touch, 600, 450, 230)
            compare(started.count, 1)
            compare(item.shape.scale, 1)
            ;[250, 290, 330, 380, 420, 440, 460].forEach(function (distance) { spread(touch, 600, 450, distance) })
            fuzzyCompare(item.shape.scale, 2, 1e-6)
            compare(item.frame.state, "selected")
            compare(callLog.count("canvas.updateTransformation"), 8)
            releaseTwo(touch, 600, 450)
            compare(item.shape.currentState, MoxelTypes.Drawed)
            compare(callLog.entries.slice(-4), ["canvas.shapeReleased", "canvas.endTransformation", "shape.pinchFinished", "canvas.unlock"])
            fuzzyCompare(callLog.lastArguments("shape.pinchFinished")[0], 2, 1e-6)
            compare(callLog.count("shape.dragFinished"), 0)
            compare(callLog.count("canvas.lock"), 1)
            compare(callLog.count("canvas.unlock"), 1)
        }

        function test_pinchLimits_data() {
            return [
                // 1280 x 300 at 2x would be 2560 wide: the last allowed scale stays.
                { tag: "as wide as 2560", width: 1280, height: 300, distances: [230, 300, 400, 460], scale: 400 / 230 },
                // 400 x 300 at 0.4 is 160 x 120: neither side above its minimum.
                { tag: "at most 180 x 120", width: 400, height: 300, distances: [170, 85, 68], scale: 85 / 170 }
            ]
        }

        function test_pinchLimits(data) {
            var item = makeItem(800 - data.width / 2, 450 - data.height / 2, data.width, data.height)
            var touch = pressTwo(800, 450, 200)
            data.distances.forEach(function (distance) { spread(touch, 800, 450, distance) })
            fuzzyCompare(item.shape.scale, data.scale, 1e-6)
            verify(item.frame.fullScaled)
            compare(item.frame.state, "fullscaled")
            verify(Qt.colorEqual(item.frame.border.color, "red"))
            releaseTwo(touch, 800, 450)
            // A new touch starts with a green frame again.
            var again = touchEvent(canvas)
            again.press(0, canvas, 800, 450).commit()
            verify(Qt.colorEqual(item.frame.border.color, "green"))
            again.release(0, canvas, 800, 450).commit()
        }

        function test_smallPinchDoesNotStart() {
            var item = makeItem(400, 300, 400, 300)
            var started = signalSpyFor(item.frame.pinchArea, "pinchStarted")
            var touch = pressTwo(600, 450, 200)
            spread(touch, 600, 450, 215)
            spread(touch, 600, 450, 190)
            compare(started.count, 0)
            compare(item.shape.scale, 1)
            compare(callLog.count("canvas.updateTransformation"), 0)
            releaseTwo(touch, 600, 450)
            compare(callLog.count("shape.pinchFinished"), 0)
            compare(callLog.count("shape.dragFinished"), 1)
        }

        // Each pinch turns the item by the turn of the fingers, nothing more: the last step of
        // one pinch (10 degrees here) is not carried into the next. (Synthesised touches lie on
        // whole pixels, hence the tolerance.)
        function test_turnsDoNotCarryOver() {
            var item = makeItem(400, 300, 400, 300)
            var touch = pressTwo(600, 450, 200)
            spread(touch, 600, 450, 230, 0)
            ;[10, 20, 30].forEach(function (angle) { spread(touch, 600, 450, 230, angle) })
            fuzzyCompare(item.shape.rotation, 30, 0.5)
            releaseTwo(touch, 600, 450)

            var canvasAngle = 30 * Math.PI / 180
            touch = touchEvent(canvas)
            touch.press(0, canvas, 600 - 100 * Math.cos(canvasAngle), 450 - 100 * Math.sin(canvasAngle)).commit()
            touch.stationary(0).press(1, canvas, 600 + 100 * Math.cos(canvasAngle), 450 + 100 * Math.sin(canvasAngle)).commit()
            spread(touch, 600, 450, 230, 30)
            fuzzyCompare(item.shape.rotation, 30, 0.5)
            ;[40, 50].forEach(function (angle) { spread(touch, 600, 450, 230, angle) })
            fuzzyCompare(item.shape.rotation, 50, 0.5)
            releaseTwo(touch, 600, 450)
        }

        // Dropped on the bin, the item fades while it hovers, then goes out and is deleted through
        // the canvas; its drag never ends on the item itself.
        function test_rubbishBinFadesThenDeletes() {
            var item = makeItem(200, 200, 200, 200)
            var touch = touchEvent(canvas)
            touch.press(0, canvas, 300, 300).commit()
            ;[[700, 500], [1100, 700], [1450, 850]].forEach(function (p) { touch.move(0, canvas, p[0], p[1]).commit() })
            verify(item.frame.throwable.overRubbishBin)
            tryCompare(item.shape, "opacity", 0.2, 1000)
            compare(callLog.count("canvas.deleteItem"), 0)
            touch.release(0, canvas, 1450, 850).commit()
            tryCompare(canvas, "deletedItems", ["shape"], 1000)
            compare(item.shape.opacity, 0)
            compare(callLog.count("shape.dragFinished"), 0)
            compare(callLog.count("canvas.endUpdatePosition"), 0)
            compare(callLog.count("canvas.unlock"), 1)
            verify(callLog.indexOf("canvas.unlock") < callLog.indexOf("canvas.deleteItem"))
        }

        function test_leavingTheBinBringsTheItemBack() {
            var item = makeItem(200, 200, 200, 200)
            var touch = touchEvent(canvas)
            touch.press(0, canvas, 300, 300).commit()
            touch.move(0, canvas, 1450, 850).commit()
            tryCompare(item.shape, "opacity", 0.2, 1000)
            touch.move(0, canvas, 900, 500).commit()
            tryCompare(item.shape, "opacity", 1, 1000)
            touch.release(0, canvas, 900, 500).commit()
            wait(150)
            compare(canvas.deletedItems, [])
            compare(callLog.count("shape.dragFinished"), 1)
        }

        function test_ignoredTouches_data() {
            return [
                { tag: "locked by another hub", state: MoxelTypes.Locked, tool: MoxelTypes.Cursor, eraser: false, touchMode: false },
                { tag: "grouped", state: MoxelTypes.Grouped, tool: MoxelTypes.Cursor, eraser: false, touchMode: false },
                { tag: "being stored", state: MoxelTypes.Persisting, tool: MoxelTypes.Cursor, eraser: false, touchMode: false },
                { tag: "eraser mode", state: MoxelTypes.Drawed, tool: MoxelTypes.Cursor, eraser: true, touchMode: false },
                { tag: "pen in touch mode", state: MoxelTypes.Drawed, tool: MoxelTypes.Pen, eraser: false, touchMode: true }
            ]
        }

        function test_ignoredTouches(data) {
            var item = makeItem(200, 200, 300, 200)
            item.shape.currentState = data.state
            canvas.currentShape = data.tool
            canvas.eraserMode = data.eraser
            canvas.touchMode = data.touchMode
            var touch = touchEvent(canvas)
            touch.press(0, canvas, 300, 300).commit()
            touch.move(0, canvas, 500, 400).commit()
            touch.release(0, canvas, 500, 400).commit()
            compare(item.shape.x, 200)
            compare(item.shape.y, 200)
            compare(item.shape.currentState, data.state)
            compare(callLog.entries, [])
        }

        function test_frameFollowsTheState_data() {
            return [
                { tag: "drawn", state: MoxelTypes.Drawed, type: MoxelTypes.Rectangle, frame: "drawed", color: "transparent", overlay: "" },
                { tag: "grouped", state: MoxelTypes.Grouped, type: MoxelTypes.Rectangle, frame: "grouped", color: "gray", overlay: "" },
                { tag: "locked", state: MoxelTypes.Locked, type: MoxelTypes.Rectangle, frame: "locked", color: "#2970db", overlay: "" },
                { tag: "picture being stored", state: MoxelTypes.Persisting, type: MoxelTypes.Image, frame: "persisting", color: "gray", overlay: "storingOverlay" },
                { tag: "document being stored", state: MoxelTypes.Persisting, type: MoxelTypes.OfficeDocument, frame: "persisting", color: "gray", overlay: "storingOverlay" },
                { tag: "picture being read", state: MoxelTypes.Reading, type: MoxelTypes.Image, frame: "reading", color: "gray", overlay: "readingOverlay" }
            ]
        }

        function test_frameFollowsTheState(data) {
            var item = makeItem(200, 200, 300, 200)
            item.shape.type = data.type
            item.shape.currentState = data.state
            compare(item.frame.state, data.frame)
            verify(Qt.colorEqual(item.frame.border.color, data.color), String(item.frame.border.color))
            ;["storingOverlay", "readingOverlay"].forEach(function (name) {
                compare(findChild(item.frame, name).visible, name === data.overlay, name)
            })
        }

        function test_uploadProgressAndCancel() {
            var item = makeItem(200, 200, 400, 400)
            item.shape.type = MoxelTypes.Image
            item.shape.currentState = MoxelTypes.Persisting
            var text = findChild(item.frame, "storingText")
            var cancel = findChild(item.frame, "cancelUploadButton")
            compare(text.text, "Attaching...")
            verify(!cancel.visible)
            item.shape.uploadingPercent = 42
            compare(text.text, "Attaching... 42%")
            verify(cancel.visible)
            mouseClick(cancel)
            compare(callLog.lastArguments("canvasManager.cancelUpload"), [item.shape.shapeId])
        }

        // A plain item dropped on the bin is destroyed.
        function test_throwingAPlainItem() {
            var plain = createTemporaryQmlObject("import QtQuick 2.15; Rectangle { width: 10; height: 10 }", root)
            var throwable = createTemporaryObject(throwableComponent, root, { item: plain })
            var destroyed = signalSpyFor(plain.Component, "destruction")
            throwable.overRubbishBin = true
            tryCompare(plain, "opacity", 0.2, 1000)
            throwable.deleteShape = true
            tryCompare(destroyed, "count", 1, 1000)
            compare(throwable.deleteShape, false)
            compare(throwable.object, null)
        }

        function test_resizeHandles_data() {
            return [
                { tag: "right handle", handle: "right", dx: 60, dy: 0, x: 300, y: 300, width: 260, height: 150 },
                { tag: "bottom handle", handle: "bottom", dx: 0, dy: 40, x: 300, y: 300, width: 200, height: 190 },
                { tag: "left handle", handle: "left", dx: 60, dy: 0, x: 360, y: 300, width: 140, height: 150 },
                // The width stops at 50 and the right edge stays where it was.
                { tag: "left handle past the minimum", handle: "left", dx: 180, dy: 0, x: 450, y: 300, width: 50, height: 150 },
                { tag: "right handle past the minimum", handle: "right", dx: -180, dy: 0, x: 300, y: 300, width: 50, height: 150 },
                { tag: "top handle past the minimum", handle: "top", dx: 0, dy: 140, x: 300, y: 400, width: 200, height: 50 },
                { tag: "top-left corner", handle: "topLeft", dx: -20, dy: -30, x: 280, y: 270, width: 220, height: 180 }
            ]
        }

        function test_resizeHandles(data) {
            var frame = createTemporaryObject(resizableComponent, root, { x: 300, y: 300, width: 200, height: 150, resizable: true })
            var resized = signalSpyFor(frame, "resized")
            var handle = findChild(frame, "handle_" + data.handle)
            verify(handle.visible)
            var start = handle.mapToItem(root, handle.width / 2, handle.height / 2)
            mousePress(root, start.x, start.y)
            // In steps, as a finger moves.
            for (var i = 1; i <= 4; ++i)
                mouseMove(root, start.x + data.dx * i / 4, start.y + data.dy * i / 4)
            mouseRelease(root, start.x + data.dx, start.y + data.dy)
            compare(frame.width, data.width)
            compare(frame.height, data.height)
            compare(frame.x, data.x)
            compare(frame.y, data.y)
            compare(resized.count, 1)
        }

        function test_sideHandlesHiddenWhileScaling() {
            var frame = createTemporaryObject(resizableComponent, root, { width: 200, height: 150, resizable: true, scaleEnabled: true })
            verify(findChild(frame, "handle_topLeft").visible)
            verify(!findChild(frame, "handle_left").visible)
            frame.resizable = false
            verify(!findChild(frame, "handle_topLeft").visible)
        }

        // The container fills the value labels; each shows its value with its unit.
        function test_measureRectangle() {
            var measure = createTemporaryObject(measureComponent, root)
            measure.touchMeasureValue.value = 120
            measure.cpuProcessLoadMeasure.value = 37.5
            measure.memoryProcessMeasure.value = 412
            compare([measure.touchMeasureValue.text, measure.cpuProcessLoadMeasure.text, measure.memoryProcessMeasure.text],
                    ["120", "37.5%", "412MB"])
            compare(measure.touchMeasureValue.font.pixelSize, Units.dp(16))
            verify(measure.width > measure.memoryProcessMeasure.width)
        }

        Component {
            id: measureComponent
            MeasureRectangle {}
        }

        Component {
            id: frameComponent
            DragPinchArea {}
        }

        Component {
            id: throwableComponent
            ThrowableComponent {}
        }

        Component {
            id: resizableComponent
            ResizableComponent {
                onNewWidth: width = value
                onNewHeight: height = value
            }
        }
    }
}
