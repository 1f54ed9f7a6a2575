import QtQuick 2.15
import QtQuick.Controls 2.15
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
    y: mainWindow.dp(UpdaterConfig.notice.top)
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    height: mainWindow.dp(UpdaterConfig.notice.height)
    width: label.implicitWidth + mainWindow.dp(UpdaterConfig.notice.textLeftMargin) + icon.width
           + mainWindow.dp(UpdaterConfig.notice.iconLeftMargin)
    padding: 0
    focusPolicy: Qt.NoFocus
    onClicked: updateButtonClicked()

    background: Rectangle {
        radius: mainWindow.dp(UpdaterConfig.notice.radius)
        color: UpdaterConfig.notice.color
        opacity: notice.down ? UpdaterConfig.notice.opacityPressed : UpdaterConfig.notice.opacity
    }

    contentItem: Item {
        Image {
            id: icon
            x: mainWindow.dp(UpdaterConfig.notice.iconLeftMargin)
            y: (notice.height - height) / 2
            width: mainWindow.dp(Assets.ICON_UPDATE.width)
            height: mainWindow.dp(Assets.ICON_UPDATE.height)
            sourceSize: Qt.size(width, height)
            source: Assets.ICON_UPDATE.asset
        }
        Text {
            id: label
            objectName: "noticeText"
            x: mainWindow.dp(UpdaterConfig.notice.textLeftMargin)
            y: (notice.height - height) / 2
            text: qsTr(Strings.TEXT_NEW_VERSION_AVAILABLE).arg(notice.version)
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.weight: Font.Light
            font.pixelSize: mainWindow.dp(UpdaterConfig.notice.fontSize)
            font.letterSpacing: mainWindow.dp(UpdaterConfig.notice.letterSpacing)
        }
    }
}
