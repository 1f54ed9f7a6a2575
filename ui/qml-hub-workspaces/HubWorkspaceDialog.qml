import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/qml-hub-workspaces/config-hub-workspaces-screen.js" as Config

// The full-window dialog that the session dialogs share: a title, a text, at times a name field,
// and two buttons, each of which hides the dialog. Workspace titles are shown as plain text.
Item {
    id: dialog

    property string titleText: ""
    property string bodyText: ""
    property bool fieldVisible: false
    property string fieldLabel: ""
    property string fieldPlaceholder: ""
    property int fieldMaximumLength: 32767
    property string cancelText: qsTr(Strings.BUTTON_CANCEL)
    property string confirmText: ""
    property bool confirmEnabled: true
    property bool confirmIsDanger: false
    readonly property alias field: nameField
    readonly property alias fieldText: nameField.value

    signal confirmClicked()
    signal cancelClicked()
    signal shown()
    signal hidden()

    function show() { fader.show() }
    function hide() { fader.hide() }

    anchors.fill: parent
    visible: false
    opacity: 0
    z: 1000

    Rectangle {
        anchors.fill: parent
        color: Config.dialog.backgroundColor
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    }

    Image {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: Units.dp(Config.dialog.logoMargin)
        anchors.rightMargin: Units.dp(Config.dialog.logoMargin)
        width: Units.dp(Assets.ICON_DARK.width)
        height: Units.dp(Assets.ICON_DARK.height)
        source: Assets.ICON_DARK.asset
        sourceSize: Qt.size(width, height)
    }

    Column {
        anchors.centerIn: parent
        spacing: Units.dp(36)
        width: Units.dp(Config.dialog.textWidth)

        Text {
            objectName: "dialogTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: dialog.titleText
            textFormat: Text.PlainText
            color: Config.screen.textColor
            font.family: "Montserrat"
            font.weight: Font.Light
            font.pixelSize: Units.dp(Config.dialog.titleFontSize)
        }

        Text {
            objectName: "dialogText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: dialog.bodyText
            textFormat: Text.PlainText
            color: Config.screen.textColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.dialog.textFontSize)
        }

        HubTextfield {
            id: nameField
            objectName: "nameField"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(Config.dialog.fieldWidth)
            visible: dialog.fieldVisible
            boldLabel: true
            labelText: dialog.fieldLabel
            placeholderText: dialog.fieldPlaceholder
            maximumLength: dialog.fieldMaximumLength
            textfieldColor: Config.screen.textColor
            labelColor: Config.screen.textColor
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Units.dp(24)
            HubButton {
                objectName: "cancelButton"
                width: Units.dp(Config.dialog.buttonWidth)
                height: Units.dp(Config.dialog.buttonHeight)
                textValue: dialog.cancelText
                backgroundColor: "white"; borderColor: Config.screen.greyColor; textColor: Config.screen.textColor
                onClicked: {
                    dialog.hide()
                    dialog.cancelClicked()
                }
            }
            HubButton {
                objectName: "confirmButton"
                width: Units.dp(Config.dialog.buttonWidth)
                height: Units.dp(Config.dialog.buttonHeight)
                enabled: dialog.confirmEnabled
                textValue: dialog.confirmText
                backgroundColor: dialog.confirmIsDanger ? Items.ButtonError.enabledState.backgroundColor : Items.ButtonPrimary.enabledState.backgroundColor
                borderColor: dialog.confirmIsDanger ? Items.ButtonError.enabledState.borderColor : Items.ButtonPrimary.enabledState.borderColor
                textColor: dialog.confirmIsDanger ? Items.ButtonError.enabledState.textColor : Items.ButtonPrimary.enabledState.textColor
                onClicked: {
                    dialog.hide()
                    dialog.confirmClicked()
                }
            }
        }
    }

    HubFaderAnimator {
        id: fader
        targetItem: dialog
        onShown: dialog.shown()
        onHidden: dialog.hidden()
    }
}
