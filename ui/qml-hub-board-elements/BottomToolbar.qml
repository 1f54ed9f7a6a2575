import QtQuick 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/config.js" as Config

// Zoom in and out, stacked, and the compass below them. The container applies them; the zoom
// bounds follow from the board's size factor.
Column {
    id: bottomToolbar

    readonly property alias zoomInButton: zoomIn
    readonly property alias zoomOutButton: zoomOut
    readonly property alias compassButton: compass
    readonly property real minimumCanvasZoomValue: Config.initCanvasScaleFactor - (1 - 1 / Config.whiteboardSizeFactor)
    readonly property real maximumCanvasZoomValue: Config.initCanvasScaleFactor + (1 - 1 / Config.whiteboardSizeFactor)
    property real canvasZoomValue: 1

    spacing: Units.dp(12)

    Rectangle {
        width: Units.dp(Items.wsButton.width)
        height: Units.dp(Items.wsButton.height) * 2
        radius: Units.dp(Items.wsButton.radius)
        color: Items.wsButton.backgroundColor
        opacity: Items.wsButton.opacity

        Column {
            RoundIconButton {
                id: zoomIn
                objectName: "zoomInButton"
                normalIcon: Assets.BUTTON_ZOOM_IN_NORMAL.asset
                pressedIcon: Assets.BUTTON_ZOOM_IN_PRESSED.asset
            }
            RoundIconButton {
                id: zoomOut
                objectName: "zoomOutButton"
                normalIcon: Assets.BUTTON_ZOOM_OUT_NORMAL.asset
                pressedIcon: Assets.BUTTON_ZOOM_OUT_PRESSED.asset
            }
        }
    }

    RoundIconButton {
        id: compass
        objectName: "compassButton"
        checkable: true
        normalIcon: Assets.BUTTON_COMPASS_NORMAL.asset
        pressedIcon: Assets.BUTTON_COMPASS_PRESSED.asset
        framed: true
        iconSize: Units.dp(Items.wsButton.width)
    }
}
