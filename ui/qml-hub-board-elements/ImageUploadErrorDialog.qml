import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/config.js" as Config

// A picture that could not be stored in the cloud service in time.
BoardMessageDialog {
    id: dialog

    signal okButtonPressed()

    objectName: "imageUploadErrorDialog"
    boxHeight: height / 2
    message: qsTr(Config.imageUploadErrorText)

    HubButton {
        objectName: "okButton"
        width: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.width)
        height: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.height)
        textValue: qsTr(Strings.BUTTON_OK)
        onClicked: {
            dialog.hide()
            dialog.okButtonPressed()
        }
    }
}
