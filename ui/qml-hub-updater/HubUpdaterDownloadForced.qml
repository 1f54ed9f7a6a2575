import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// A newer version must be installed before the hub goes on: no Later.
Item {
    id: screen

    property string newVersionNumber: ""
    property string downloadButtonText: ""

    signal downloadClicked()

    anchors.fill: parent

    HubUpdaterText {
        objectName: "requiredHeader"
        anchors.horizontalCenter: screen.horizontalCenter
        y: Units.dp(UpdaterConfig.required.header.top)
        height: Units.dp(UpdaterConfig.required.header.height)
        lineHeightMode: Text.FixedHeight
        lineHeight: Units.dp(UpdaterConfig.required.header.lineHeight)
        bold: true
        text: qsTr(Strings.LABEL_REQUIRED_UPDATE)
    }

    HubUpdaterText {
        id: body
        objectName: "requiredBody"
        // Three lines that grow downwards from their place.
        verticalAlignment: Text.AlignTop
        anchors.horizontalCenter: screen.horizontalCenter
        y: Units.dp(UpdaterConfig.required.body.top)
        height: Units.dp(UpdaterConfig.required.body.height)
        lineHeightMode: Text.FixedHeight
        lineHeight: Units.dp(UpdaterConfig.required.body.lineHeight)
        bold: true
        text: qsTr(Strings.LABEL_BODY_REQUIRED_UPDATE) + "\n\n"
              + qsTr("Please download version %1 and update in order to continue.").arg(screen.newVersionNumber)
    }

    HubUpdaterButton {
        objectName: "downloadButton"
        anchors.horizontalCenter: screen.horizontalCenter
        designTop: UpdaterConfig.required.downloadButton.top
        textAbove: body
        width: Units.dp(UpdaterConfig.required.downloadButton.width)
        height: Units.dp(UpdaterConfig.required.downloadButton.height)
        textValue: screen.downloadButtonText
        onClicked: screen.downloadClicked()
    }
}
