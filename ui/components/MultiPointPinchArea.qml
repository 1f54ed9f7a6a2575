import QtQuick 2.15
import Moxel 1.0
import "qrc:/components/Vector.js" as Vectors

// The one- and two-finger gesture recogniser of a board item: one finger drags it; two fingers
// pinch it (zoom and turn) once they have moved apart or together by more than minZoomDelta, or pan
// it once their centre has moved more than minDisp. The touch points are in the area's own
// coordinates, and the area fills the item, so they scale and turn with it: the scale of an update
// is relative to the item's scale at that moment, and applying it never compounds.
MultiPointTouchArea {
    id: area

    property var source: null          // the canvas
    property var shape: null           // the item
    property int minDisp: 10
    property real minZoomDelta: 0.1
    property int count: 0              // touches pressed and not released
    readonly property bool pinchEnabled: p1.pressed && p2.pressed && shape !== null && shape.pinchEnabled()
    readonly property alias p1: p1
    readonly property alias p2: p2
    // The finger that drags.
    property var dragPoint: p1

    readonly property QtObject drag: QtObject {
        property int relativePosX: 0
        property int relativePosY: 0
        property int screenPosX: 0
        property int screenPosY: 0
        property int offsetX: 0
        property int offsetY: 0
        readonly property int newPosX: relativePosX + offsetX
        readonly property int newPosY: relativePosY + offsetY
    }

    readonly property QtObject pinch: QtObject {
        property bool active: false
        property int pinchMode: area.mode.none
        property point startCenter: Qt.point(0, 0)
        property point center: Qt.point(0, 0)
        property point previousCenter: Qt.point(0, 0)
        property real startDx: 1
        readonly property real dx: p1.x - p2.x
        property real startDy: 0
        readonly property real dy: p1.y - p2.y
        property real startDistance: 10
        readonly property real distance: Math.sqrt(dx * dx + dy * dy)
        readonly property real scale: distance / startDistance
        property real currentRotation: 0
        property real touchStartAngle: 0
        property real startAngle: 0
    }

    readonly property QtObject mode: QtObject {
        readonly property int none: 0
        readonly property int pinchPan: 1
        readonly property int pan: 2
        readonly property int pinchXpan: 3
        readonly property int pinchYpan: 4
    }

    // After the area's own handling of a press: the holder reacts to it then.
    signal touchPressed(int previousCount)
    signal dragUpdated()
    signal dragFinished()
    signal pinchStarted(int pinchMode)
    signal pinchUpdated()
    signal pinchFinished()

    function _selected() {
        return shape !== null && shape.currentState === MoxelTypes.Selected
    }

    function _midpoint() {
        return Qt.point((p1.x + p2.x) / 2, (p1.y + p2.y) / 2)
    }

    function _takeDragFrom(point) {
        dragPoint = point
        drag.relativePosX = shape ? shape.x : 0
        drag.relativePosY = shape ? shape.y : 0
        drag.screenPosX = point.sceneX
        drag.screenPosY = point.sceneY
        drag.offsetX = 0
        drag.offsetY = 0
    }

    function _takePinchStart() {
        pinch.startCenter = _midpoint()
        pinch.previousCenter = pinch.startCenter
        pinch.startDx = Math.abs(pinch.dx)
        pinch.startDy = Math.abs(pinch.dy)
        pinch.startDistance = Vectors.distance(p1, p2)
        pinch.touchStartAngle = Math.atan2(pinch.dy, pinch.dx)
        // Each update turns the item by currentRotation, so after one the value is only the turn
        // of that update. Carried into the next pinch it would turn the item by a stray angle.
        pinch.currentRotation = 0
        pinch.startAngle = 0
    }

    function _startPinch(pinchMode) {
        pinch.startCenter = pinch.center
        if (pinchMode === mode.pinchXpan || pinchMode === mode.pinchYpan) {
            pinch.startDistance = pinch.distance
            if (pinchMode === mode.pinchXpan)
                pinch.startDx = Math.abs(pinch.dx)
            else
                pinch.startDy = Math.abs(pinch.dy)
        }
        pinch.pinchMode = pinchMode
        pinch.active = true
        pinchStarted(pinchMode)
    }

    function _endPinch() {
        pinch.active = false
        pinch.pinchMode = mode.none
    }

    maximumTouchPoints: 2
    touchPoints: [
        TouchPoint { id: p1 },
        TouchPoint { id: p2 }
    ]

    onPressed: {
        var previous = count
        count += touchPoints.length
        _takeDragFrom(p1.pressed ? p1 : p2)
        if (pinchEnabled)
            _takePinchStart()
        touchPressed(previous)
    }

    onUpdated: {
        if (!_selected())
            return
        var scale = source && source.scale ? source.scale : 1
        drag.offsetX = (dragPoint.sceneX - drag.screenPosX) / scale
        drag.offsetY = (dragPoint.sceneY - drag.screenPosY) / scale
        dragUpdated()

        if (!pinchEnabled)
            return
        pinch.previousCenter = pinch.center
        pinch.center = _midpoint()
        // The turn since the pinch values were taken, in (-180, 180]: the angle of the line
        // between the fingers jumps by a whole turn where it crosses 180 degrees.
        var turn = (Math.atan2(pinch.dy, pinch.dx) - pinch.touchStartAngle) * 180 / Math.PI
        turn -= 360 * Math.ceil((turn - 180) / 360)
        pinch.currentRotation = pinch.startAngle + turn
        if (!pinch.active) {
            if (Math.abs(pinch.scale - 1) > minZoomDelta)
                _startPinch(pinch.currentRotation < 45 ? mode.pinchXpan : mode.pinchYpan)
            else if (Vectors.distance(pinch.center, pinch.startCenter) > minDisp)
                _startPinch(mode.pan)
        }
        if (pinch.active)
            pinchUpdated()
    }

    onReleased: {
        count = Math.max(0, count - touchPoints.length)
        if (!_selected())
            return
        if (count === 0 && pinch.active) {
            pinchFinished()
            _endPinch()
        } else if (count > 0) {
            // The finger left takes over the drag.
            var remaining = p1.pressed ? p1 : (p2.pressed ? p2 : null)
            if (remaining)
                _takeDragFrom(remaining)
        } else {
            dragFinished()
        }
    }

    onCanceled: {
        // Also sent while the area is torn down, when nothing is left to finish.
        if (typeof area === "undefined" || area === null)
            return
        count = 0
        _endPinch()
        dragFinished()
    }
}
