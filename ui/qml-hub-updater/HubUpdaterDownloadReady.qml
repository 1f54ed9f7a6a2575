import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// The release is downloaded and checked; it installs on request.
Item {
    id: screen

    property string newVersionNumber: ""

    signal installClicked()

    anchors.fill: parent

    HubUpdaterText {
        id: message
        objectName: "readyMessage"
        anchors.horizontalCenter: screen.horizontalCenter
        y: Units.dp(UpdaterConfig.ready.message.top)
        height: Units.dp(UpdaterConfig.ready.message.height)
        lineHeightMode: Text.FixedHeight
        lineHeight: Units.dp(UpdaterConfig.ready.message.lineHeight)
        light: true
        text: qsTr(Strings.LABEL_VERSION_READY).arg(screen.newVersionNumber)
    }

    HubUpdaterButton {
        objectName: "installButton"
        anchors.horizontalCenter: screen.horizontalCenter
        designTop: UpdaterConfig.ready.installButton.top
        textAbove: message
        width: Units.dp(UpdaterConfig.ready.installButton.width)
        height: Units.dp(UpdaterConfig.ready.installButton.height)
        textValue: qsTr(Strings.BUTTON_INSTALL_UPDATE)
        onClicked: screen.installClicked()
    }
}
