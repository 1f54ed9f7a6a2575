import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/config.js" as Config

// A picture too large to be placed: choose another or give up.
BoardMessageDialog {
    id: dialog

    signal chooseButtonPressed()
    signal cancelButtonPressed()

    objectName: "fileSizeDialog"
    message: qsTr(Config.fileSizeDialogText)

    HubButton {
        objectName: "cancelButton"
        width: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.width)
        height: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.height)
        textValue: qsTr(Strings.BUTTON_CANCEL)
        backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
        borderColor: Items.ButtonSecondary.enabledState.borderColor
        textColor: Items.ButtonSecondary.enabledState.textColor
        pressedBackgroundColor: Items.ButtonSecondary.pressedState.backgroundColor
        pressedBorderColor: Items.ButtonSecondary.pressedState.borderColor
        pressedTextColor: Items.ButtonSecondary.pressedState.textColor
        onClicked: dialog.cancelButtonPressed()
    }

    HubButton {
        objectName: "chooseButton"
        width: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.width)
        height: Units.dp(Config.SaveCurrentCanvasPrimaryButtonFeatures.height)
        textValue: qsTr(Strings.BUTTON_CHOOSE_ANOTHER)
        onClicked: dialog.chooseButtonPressed()
    }
}
