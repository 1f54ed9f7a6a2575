import QtQuick 2.15
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// The download under way, with its percentage and, for an update that may wait, Cancel.
Item {
    id: screen

    property bool isForceUpdate: false
    property bool showProgress: true
    property string progress: "0"

    signal cancelClicked()

    anchors.fill: parent

    Image {
        objectName: "spinner"
        anchors.horizontalCenter: screen.horizontalCenter
        y: mainWindow.dp(UpdaterConfig.downloading.spinner.top)
        width: mainWindow.dp(UpdaterConfig.downloading.spinner.width)
        height: mainWindow.dp(UpdaterConfig.downloading.spinner.height)
        sourceSize: Qt.size(width, height)
        source: Assets.ICON_SPINNER_BLUE.asset
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: UpdaterConfig.downloading.spinner.turn
            loops: Animation.Infinite
            running: screen.visible
        }
    }

    HubUpdaterText {
        objectName: "downloadingMessage"
        anchors.horizontalCenter: screen.horizontalCenter
        y: mainWindow.dp(UpdaterConfig.downloading.message.top)
        height: mainWindow.dp(UpdaterConfig.downloading.message.height)
        lineHeightMode: Text.FixedHeight
        lineHeight: mainWindow.dp(UpdaterConfig.downloading.message.lineHeight)
        bold: true
        text: screen.showProgress ? qsTr(Strings.LABEL_DOWNLOADING_UPDATE) : qsTr(Strings.LABEL_UPDATING)
    }

    HubUpdaterText {
        id: percentage
        objectName: "percentage"
        anchors.horizontalCenter: screen.horizontalCenter
        y: mainWindow.dp(UpdaterConfig.downloading.percentage.top)
        height: mainWindow.dp(UpdaterConfig.downloading.percentage.height)
        visible: screen.showProgress
        bold: true
        text: "%1%".arg(screen.progress)
    }

    HubUpdaterButton {
        objectName: "cancelButton"
        secondary: true
        anchors.horizontalCenter: screen.horizontalCenter
        designTop: UpdaterConfig.downloading.cancelButton.top
        textAbove: percentage
        width: mainWindow.dp(UpdaterConfig.downloading.cancelButton.width)
        height: mainWindow.dp(UpdaterConfig.downloading.cancelButton.height)
        visible: !screen.isForceUpdate && screen.showProgress
        textValue: qsTr(Strings.BUTTON_CANCEL)
        onClicked: screen.cancelClicked()
    }
}
