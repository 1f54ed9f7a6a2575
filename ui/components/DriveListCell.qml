import QtQuick 2.15
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-filedialog.js" as Config

// One row of the chooser's side lists: a folder icon and a name, light grey when current.
Rectangle {
    id: cell

    property string name: ""
    property bool current: false

    signal pressed()

    height: Units.dp(Config.fileList.rowHeight)
    color: current ? Config.fileList.pickedColor : "transparent"

    Image {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: Units.dp(Config.fileList.spacing)
        anchors.verticalCenter: parent.verticalCenter
        width: Units.dp(Config.fileList.iconSize)
        height: width
        sourceSize: Qt.size(width, height)
        source: Assets.ICON_FOLDER.asset
    }
    Text {
        anchors.left: icon.right
        anchors.leftMargin: Units.dp(Config.fileList.spacing)
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: cell.name
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        color: Config.fileList.textColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.fileList.fontSize)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: cell.pressed()
    }
}
