import QtQuick 2.15
import Moxel 1.0
import "qrc:/assets.js" as Assets
import "qrc:/config.js" as Config

// Pictures: capture the desktop, or attach a picture or document from a file. Checking it only
// opens its sub-menu; the tool in use stays.
PieExpandedButton {
    objectName: "mediaButton"
    defaultIcon: Assets.ICON_MEDIA_PRESSED.asset
    keepsSelectedTool: true
    hasShortcut: false
    subArcDivisor: 2
    buttons: [
        PieButton { objectName: "captureDesktopButton"; kind: "action"; actionName: "captureDesktop"; hasShortcut: false; iconSource: Assets.ICON_CAPTURE_SELECTED.asset },
        PieButton { objectName: "attachImageSubButton"; kind: "action"; actionName: "attachImage"; hasShortcut: false; iconSource: Config.toolbarIcons.attachImage.asset }
    ]
}
