import QtQuick 2.15
import Moxel 1.0
import "qrc:/config.js" as Config

// Saves a picture of the board.
PieButton {
    objectName: "cameraButton"
    iconSource: Config.toolbarIcons.camera.asset
    selectedTool: MoxelTypes.None
    hasShortcut: false
}
