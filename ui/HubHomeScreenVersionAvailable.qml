import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// The notice of a newer version on the home screen and the settings screen; a click asks for
// the update again.
Button {
    id: notice

    property string version: ""

    signal updateButtonClicked()

    visible: version !== "" && mainWindow.uiScreen === "HomeScreen"
    y: Units.dp(UpdaterConfig.notice.top)
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    height: Units.dp(UpdaterConfig.notice.height)
    width: label.implicitWidth + Units.dp(UpdaterConfig.notice.textLeftMargin) + icon.width
           + Units.dp(UpdaterConfig.notice.iconLeftMargin)
    padding: 0
    focusPolicy: Qt.NoFocus
    onClicked: updateButtonClicked()

    background: Rectangle {
        radius: Units.dp(UpdaterConfig.notice.radius)
        color: UpdaterConfig.notice.color
        opacity: notice.down ? UpdaterConfig.notice.opacityPressed : UpdaterConfig.notice.opacity
    }

    contentItem: Item {
        Image {
            id: icon
            x: Units.dp(UpdaterConfig.notice.iconLeftMargin)
            y: (notice.height - height) / 2
            width: Units.dp(Assets.ICON_UPDATE.width)
            height: Units.dp(Assets.ICON_UPDATE.height)
            sourceSize: Qt.size(width, height)
            source: Assets.ICON_UPDATE.asset
        }
        Text {
            id: label
            objectName: "noticeText"
            x: Units.dp(UpdaterConfig.notice.textLeftMargin)
            y: (notice.height - height) / 2
            text: qsTr(Strings.TEXT_NEW_VERSION_AVAILABLE).arg(notice.version)
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.weight: Font.Light
            font.pixelSize: Units.dp(UpdaterConfig.notice.fontSize)
            font.letterSpacing: Units.dp(UpdaterConfig.notice.letterSpacing)
        }
    }
}
