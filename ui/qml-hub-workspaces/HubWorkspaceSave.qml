import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/config-hub.js" as ConfigHub
import "qrc:/qml-hub-workspaces/config-hub-workspaces-screen.js" as Config

// Asked when an unsaved session of this hub is left: save it under a name, delete it, or go
// back to it. One answer only: every button is off once an action runs.
Item {
    id: prompt

    property string uuid: ""
    property string title: ""
    property string description: ""
    property bool makingAction: false
    readonly property alias field: nameField
    readonly property string trimmedName: nameField.value.trim()
    readonly property var window: typeof mainWindow !== "undefined" ? mainWindow : null

    signal saveButtonClicked(string name)
    signal deleteButtonClicked()
    signal backButtonClicked()
    signal shown()
    signal hidden()

    function show() {
        TEST_MARKERS.mark("HubWorkspaceSave.shown", uuid)
        nameField.value = title === Strings.DEFAULT_WS_NAME ? "" : title
        makingAction = false
        fader.show()
    }

    function hide() { fader.hide() }

    function _setBoardInitial() {
        if (window && window.hubBoardComponent)
            window.hubBoardComponent.boardScreenState = ConfigHub.boardScreenStates.initial
    }

    anchors.fill: parent
    visible: false
    opacity: 0

    Rectangle {
        anchors.fill: parent
        color: Items.darkOverlay.color
        opacity: Items.darkOverlay.opacity
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    }

    Image {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: Units.dp(Config.dialog.logoMargin)
        anchors.rightMargin: Units.dp(Config.dialog.logoMargin)
        width: Units.dp(Assets.ICON.width)
        height: Units.dp(Assets.ICON.height)
        source: Assets.ICON.asset
        sourceSize: Qt.size(width, height)
    }

    Column {
        anchors.centerIn: parent
        width: Units.dp(Config.dialog.textWidth)
        spacing: Units.dp(36)

        Text {
            objectName: "saveTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr(Strings.LABEL_KEEP_WS)
            textFormat: Text.PlainText
            color: Colors.textPrimaryColor
            font.family: "Montserrat"
            font.weight: Font.Light
            font.pixelSize: Units.dp(Config.dialog.titleFontSize)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr(Strings.LABEL_KEEP_DESCRIPTION)
            textFormat: Text.PlainText
            color: Colors.textPrimaryColor
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.dialog.textFontSize)
        }
        HubTextfield {
            id: nameField
            objectName: "nameField"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(Config.dialog.fieldWidth)
            boldLabel: true
            labelText: qsTr(Strings.TEXTFIELD_WS_NEW_NAME)
            placeholderText: prompt.title
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Units.dp(24)
            HubButton {
                objectName: "deleteButton"
                width: Units.dp(Config.dialog.buttonWidth)
                height: Units.dp(Config.dialog.buttonHeight)
                enabled: !prompt.makingAction
                textValue: qsTr(Strings.BUTTON_DELETE)
                backgroundColor: Items.ButtonError.enabledState.backgroundColor
                borderColor: Items.ButtonError.enabledState.borderColor
                textColor: Items.ButtonError.enabledState.textColor
                onClicked: {
                    prompt.makingAction = true
                    prompt.hide()
                    prompt._setBoardInitial()
                    prompt.deleteButtonClicked()
                }
            }
            HubButton {
                objectName: "saveButton"
                width: Units.dp(Config.dialog.buttonWidth)
                height: Units.dp(Config.dialog.buttonHeight)
                enabled: !prompt.makingAction && prompt.trimmedName !== Strings.DEFAULT_WS_NAME
                         && prompt.trimmedName.length >= Config.minimumNameLength
                textValue: qsTr(Strings.BUTTON_SAVE)
                onClicked: {
                    prompt.makingAction = true
                    prompt.hide()
                    prompt.saveButtonClicked(prompt.trimmedName)
                }
            }
        }
    }

    HubButton {
        objectName: "backButton"
        x: Units.dp(Config.back.left)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(Config.back.bottom)
        width: Units.dp(Config.back.width)
        height: Units.dp(Config.back.height)
        enabled: !prompt.makingAction
        textValue: "< " + qsTr(Strings.BUTTON_BACK)
        backgroundColor: "transparent"
        borderColor: Colors.textPrimaryColor
        textColor: Colors.textPrimaryColor
        onClicked: {
            prompt.makingAction = true
            prompt._setBoardInitial()
            prompt.hide()
            prompt.backButtonClicked()
        }
    }

    HubFaderAnimator {
        id: fader
        targetItem: prompt
        onShown: prompt.shown()
        onHidden: prompt.hidden()
    }
}
