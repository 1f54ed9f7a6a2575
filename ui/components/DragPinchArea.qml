import QtQuick 2.15
import QtQuick.Controls 2.15
import Moxel 1.0
import "qrc:/components/config.js" as MoxelConfig
import "qrc:/strings.js" as Strings

// Touch and mouse handling of one board item, laid over it as its child: the selection frame,
// moving, scaling and turning with one or two fingers, throwing into the rubbish bin, and the busy
// overlays of pictures and documents being stored or read. Every change goes to the canvas while
// it happens and when it ends.
Rectangle {
    id: frame

    property var shape: null          // the item
    property var target: null         // the canvas
    property bool fullScaled: false
    property real uploadingPercent: 0
    readonly property alias pinchArea: pinchArea
    readonly property alias throwable: throwable
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null

    readonly property int shapeState: shape ? shape.currentState : MoxelTypes.Drawed
    readonly property int shapeType: shape ? shape.type : MoxelTypes.None

    // IShape offers the upload progress both as a property and as a method of the same name.
    function _readUploadingPercent() {
        if (!shape)
            return 0
        var value = shape.uploadingPercent
        return typeof value === "function" ? shape.uploadingPercent() : Number(value)
    }

    // Where the first finger is now, in the item's coordinates. The touch point's own place in the
    // area was taken before this update moved the item, and would be off by the last move.
    function _overRubbishBin() {
        var finger = pinchArea.p1
        var point = shape.mapFromItem(null, finger.sceneX, finger.sceneY)
        return target.shapeOverRubbishBin(shape, Qt.point(point.x, point.y))
    }

    anchors.fill: parent
    color: MoxelConfig.selectionColorNone
    border.width: MoxelConfig.selectionWidth
    border.color: MoxelConfig.selectionColorNone

    onShapeChanged: uploadingPercent = _readUploadingPercent()

    Connections {
        target: frame.shape
        ignoreUnknownSignals: true
        function onUploadingPercentChanged() { frame.uploadingPercent = frame._readUploadingPercent() }
    }

    states: [
        State {
            name: "drawed"
            when: frame.shapeState === MoxelTypes.Drawed
            PropertyChanges { target: frame; border.color: MoxelConfig.selectionColorNone }
        },
        State {
            name: "selected"
            when: frame.shapeState === MoxelTypes.Selected && !frame.fullScaled
            PropertyChanges { target: frame; border.color: MoxelConfig.selectionColor }
        },
        State {
            name: "fullscaled"
            when: frame.shapeState === MoxelTypes.Selected && frame.fullScaled
            PropertyChanges { target: frame; border.color: MoxelConfig.fullScaledColor }
        },
        State {
            name: "grouped"
            when: frame.shapeState === MoxelTypes.Grouped
            PropertyChanges { target: frame; border.color: MoxelConfig.groupedColor }
        },
        State {
            name: "locked"
            when: frame.shapeState === MoxelTypes.Locked
            PropertyChanges { target: frame; border.color: MoxelConfig.lockedColor }
        },
        State {
            name: "persisting"
            when: frame.shapeState === MoxelTypes.Persisting
                  && (frame.shapeType === MoxelTypes.Image || frame.shapeType === MoxelTypes.OfficeDocument)
            PropertyChanges { target: frame; border.color: MoxelConfig.disabledColor }
            PropertyChanges { target: storingOverlay; visible: true }
        },
        State {
            name: "reading"
            when: frame.shapeState === MoxelTypes.Reading && frame.shapeType === MoxelTypes.Image
            PropertyChanges { target: frame; border.color: MoxelConfig.disabledColor }
            PropertyChanges { target: readingOverlay; visible: true }
        }
    ]

    ThrowableComponent {
        id: throwable
        canvas: frame.target
        shape: frame.shape
    }

    MultiPointPinchArea {
        id: pinchArea
        objectName: "pinchArea"

        anchors.fill: parent
        source: frame.target
        shape: frame.shape
        enabled: {
            if (!frame.shape || !frame.target)
                return false
            var blocked = [MoxelTypes.Saved, MoxelTypes.Grouped, MoxelTypes.Locked, MoxelTypes.Persisting, MoxelTypes.Reading]
            if (blocked.indexOf(frame.shapeState) >= 0 || frame.target.eraserMode)
                return false
            var tool = frame.target.currentShape
            return tool === MoxelTypes.Selection || tool === MoxelTypes.Cursor
                    || (!frame.target.touchMode && frame.target.touchActions)
        }

        onTouchPressed: {
            throwable.deleteShape = false
            frame.shape.currentState = MoxelTypes.Selected
            frame.fullScaled = false
            frame.target.shapeClicked(frame.shape)
            // Only the gesture's first finger locks the item for the other hubs.
            if (previousCount === 0)
                frame.target.lock(frame.shape)
        }

        onDragUpdated: {
            var shape = frame.shape
            var oldX = shape.x
            var oldY = shape.y
            shape.x = drag.newPosX
            shape.y = drag.newPosY
            frame.target.updatePosition(shape, shape.x - oldX, shape.y - oldY)
            throwable.overRubbishBin = frame._overRubbishBin()
        }

        onPinchUpdated: {
            var shape = frame.shape
            var newScale = shape.scale * pinch.scale
            var width = newScale * shape.width
            var height = newScale * shape.height
            if (width < MoxelConfig.maxWidthShape && height < MoxelConfig.maxHeightShape
                    && (width > MoxelConfig.minWidthShape || height > MoxelConfig.minHeightShape)) {
                shape.scale = newScale
                frame.fullScaled = false
            } else {
                frame.fullScaled = true
            }
            shape.rotation = shape.rotation + pinch.currentRotation
            frame.target.updateTransformation(shape)
            throwable.overRubbishBin = frame._overRubbishBin()
        }

        onDragFinished: {
            var shape = frame.shape
            shape.currentState = MoxelTypes.Drawed
            frame.target.shapeReleased(shape)
            if (throwable.overRubbishBin) {
                throwable.deleteShape = true
            } else {
                frame.target.endUpdatePosition(shape)
                shape.dragFinished(Qt.point(shape.x, shape.y))
            }
            frame.target.unlock(shape)
        }

        onPinchFinished: {
            var shape = frame.shape
            shape.currentState = MoxelTypes.Drawed
            frame.target.shapeReleased(shape)
            if (throwable.overRubbishBin) {
                throwable.deleteShape = true
            } else {
                frame.target.endTransformation(shape)
                shape.pinchFinished(shape.scale, 0)
            }
            frame.target.unlock(shape)
        }
    }

    // A picture or document being stored in the cloud service.
    Item {
        id: storingOverlay
        objectName: "storingOverlay"
        anchors.fill: parent
        visible: false

        Rectangle {
            anchors.fill: parent
            color: MoxelConfig.persistAnimationColor
            opacity: MoxelConfig.persistAnimationOpacity
        }

        // Presses on the overlay stay with it.
        MouseArea { anchors.fill: parent }

        BusyIndicator {
            id: storingIndicator
            anchors.centerIn: parent
            running: storingOverlay.visible
        }

        Text {
            objectName: "storingText"
            anchors.top: storingIndicator.bottom
            anchors.topMargin: Units.dp(10)
            anchors.horizontalCenter: storingOverlay.horizontalCenter
            text: qsTr(MoxelConfig.persistAnimationText)
                  + (frame.uploadingPercent > 0 ? " " + Math.round(frame.uploadingPercent) + "%" : "")
            textFormat: Text.PlainText
            color: MoxelConfig.persistAnimationTextColor
            font.family: MoxelConfig.textFont
            font.pixelSize: MoxelConfig.pixelSize
        }

        HubButton {
            objectName: "cancelUploadButton"
            visible: frame.uploadingPercent > 0
            anchors.horizontalCenter: storingOverlay.horizontalCenter
            anchors.verticalCenter: storingOverlay.verticalCenter
            anchors.verticalCenterOffset: Units.dp(140)
            width: Units.dp(120)
            height: Units.dp(48)
            textValue: qsTr(Strings.BUTTON_CANCEL)
            backgroundColor: "transparent"
            pressedBackgroundColor: "transparent"
            borderColor: "white"
            pressedBorderColor: "white"
            textColor: "white"
            pressedTextColor: "white"
            onClicked: {
                if (frame.canvasManager && frame.shape)
                    frame.canvasManager.cancelUpload(frame.shape.id())
            }
        }
    }

    // A picture being read from its file.
    Rectangle {
        id: readingOverlay
        objectName: "readingOverlay"
        anchors.centerIn: parent
        width: Units.dp(100)
        height: Units.dp(100)
        radius: Units.dp(4)
        visible: false
        color: Qt.rgba(0, 0, 0, MoxelConfig.persistAnimationOpacity)

        BusyIndicator {
            id: readingIndicator
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -Units.dp(10)
            running: readingOverlay.visible
        }

        Text {
            anchors.top: readingIndicator.bottom
            anchors.horizontalCenter: readingOverlay.horizontalCenter
            text: qsTr(Strings.TEXT_READING)
            textFormat: Text.PlainText
            color: MoxelConfig.persistAnimationTextColor
            font.family: MoxelConfig.textFont
            font.pixelSize: MoxelConfig.pixelSize
        }
    }

    HitTouchAreaFilter {
        targetTouchArea: pinchArea
        targetShape: frame.shape
        whiteboardCanvas: frame.target
    }
}
