import QtQuick 2.15
import "qrc:/components"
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
        y: Units.dp(UpdaterConfig.downloading.spinner.top)
        width: Units.dp(UpdaterConfig.downloading.spinner.width)
        height: Units.dp(UpdaterConfig.downloading.spinner.height)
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
        y: Units.dp(UpdaterConfig.downloading.message.top)
        height: Units.dp(UpdaterConfig.downloading.message.height)
        lineHeightMode: Text.FixedHeight
        lineHeight: Units.dp(UpdaterConfig.downloading.message.lineHeight)
        bold: true
        text: screen.showProgress ? qsTr(Strings.LABEL_DOWNLOADING_UPDATE) : qsTr(Strings.LABEL_UPDATING)
    }

    HubUpdaterText {
        id: percentage
        objectName: "percentage"
        anchors.horizontalCenter: screen.horizontalCenter
        y: Units.dp(UpdaterConfig.downloading.percentage.top)
        height: Units.dp(UpdaterConfig.downloading.percentage.height)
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
        width: Units.dp(UpdaterConfig.downloading.cancelButton.width)
        height: Units.dp(UpdaterConfig.downloading.cancelButton.height)
        visible: !screen.isForceUpdate && screen.showProgress
        textValue: qsTr(Strings.BUTTON_CANCEL)
        onClicked: screen.cancelClicked()
    }
}
