import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// The download or the install failed: try again, or give up.
Item {
    id: screen

    signal cancelClicked()
    signal retryClicked()

    anchors.fill: parent

    HubUpdaterText {
        objectName: "errorHeader"
        anchors.horizontalCenter: screen.horizontalCenter
        y: Units.dp(UpdaterConfig.failed.header.top)
        height: Units.dp(UpdaterConfig.failed.header.height)
        bold: true
        text: qsTr(Strings.LABEL_ERROR_DOWNLOADING)
    }

    HubUpdaterText {
        id: body
        objectName: "errorBody"
        anchors.horizontalCenter: screen.horizontalCenter
        y: Units.dp(UpdaterConfig.failed.body.top)
        height: Units.dp(UpdaterConfig.failed.body.height)
        bold: true
        text: qsTr(Strings.LABEL_RETRY_AGAIN)
    }

    HubUpdaterButton {
        objectName: "cancelButton"
        secondary: true
        x: Units.dp(UpdaterConfig.failed.cancelButton.left)
        designTop: UpdaterConfig.failed.cancelButton.top
        textAbove: body
        width: Units.dp(UpdaterConfig.failed.cancelButton.width)
        height: Units.dp(UpdaterConfig.failed.cancelButton.height)
        textValue: qsTr(Strings.BUTTON_CANCEL)
        onClicked: screen.cancelClicked()
    }

    HubUpdaterButton {
        objectName: "retryButton"
        x: Units.dp(UpdaterConfig.failed.retryButton.left)
        designTop: UpdaterConfig.failed.retryButton.top
        textAbove: body
        width: Units.dp(UpdaterConfig.failed.retryButton.width)
        height: Units.dp(UpdaterConfig.failed.retryButton.height)
        textValue: qsTr(Strings.BUTTON_RETRY)
        onClicked: screen.retryClicked()
    }
}
