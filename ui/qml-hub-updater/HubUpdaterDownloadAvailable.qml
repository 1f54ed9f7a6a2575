import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// A newer version may be downloaded now or later.
Item {
    id: screen

    property string newVersionNumber: ""
    property string downloadButtonText: ""

    signal downloadClicked()
    signal laterClicked()

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: Colors.viewBackgroundPrimaryColor
        opacity: UpdaterConfig.available.backgroundOpacity
    }

    HubUpdaterText {
        objectName: "availableHeader"
        x: Units.dp(UpdaterConfig.available.header.left)
        y: Units.dp(UpdaterConfig.available.header.top)
        width: Units.dp(UpdaterConfig.available.header.width)
        height: Units.dp(UpdaterConfig.available.header.height)
        bold: true
        text: qsTr(Strings.LABEL_NEW_VERSION_AVAILABLE)
    }

    HubUpdaterText {
        id: body
        objectName: "availableBody"
        // Three lines that grow downwards from their place.
        verticalAlignment: Text.AlignTop
        anchors.horizontalCenter: screen.horizontalCenter
        y: Units.dp(UpdaterConfig.available.body.top)
        height: Units.dp(UpdaterConfig.available.body.height)
        light: true
        text: qsTr(Strings.BODY_NEW_VERSION_AVAILABLE).arg(screen.newVersionNumber)
              + "\n\n" + qsTr("Download and update to benefit from the latest improvements and features.")
    }

    HubUpdaterButton {
        objectName: "laterButton"
        secondary: true
        x: Units.dp(UpdaterConfig.available.laterButton.left)
        designTop: UpdaterConfig.available.laterButton.top
        textAbove: body
        width: Units.dp(UpdaterConfig.available.laterButton.width)
        height: Units.dp(UpdaterConfig.available.laterButton.height)
        textValue: qsTr(Strings.BUTTON_LATER)
        onClicked: screen.laterClicked()
    }

    HubUpdaterButton {
        objectName: "downloadButton"
        x: Units.dp(UpdaterConfig.available.downloadButton.left)
        designTop: UpdaterConfig.available.downloadButton.top
        textAbove: body
        width: Units.dp(UpdaterConfig.available.downloadButton.width)
        height: Units.dp(UpdaterConfig.available.downloadButton.height)
        textValue: screen.downloadButtonText
        onClicked: screen.downloadClicked()
    }
}
