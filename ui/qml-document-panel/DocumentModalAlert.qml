import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/qml-document-panel/document_panel_config.js" as Config

// A question of the document panel over the whole screen: remove a document, replace one, or
// (reject) say that it cannot be removed now. The host destroys it after any answer.
Item {
    id: alert

    property string message: ""
    property bool reject: false
    property bool replace: false
    property string fileName: ""
    property string filePath: ""
    property string fileUid: ""

    signal cancelButtonClicked()
    signal deleteButtonClicked()
    signal replaceButtonClicked()

    anchors.fill: parent
    z: 1000

    Rectangle {
        anchors.fill: parent
        color: Config.alert.overlayColor
        opacity: Config.alert.overlayOpacity
    }
    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }
    Rectangle {
        anchors.centerIn: parent
        width: Units.dp(Config.alert.width)
        height: Units.dp(Config.alert.height)
        radius: Units.dp(Config.alert.radius)
        color: "#ffffff"

        // Names of documents other hubs uploaded, joined into the sentence: plain text.
        Text {
            objectName: "alertMessage"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: buttons.top
            anchors.margins: Units.dp(24)
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.alert.fontSize)
            color: "#2c2c38"
        }
        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(24)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Units.dp(16)
            HubButton {
                objectName: "okButton"
                visible: alert.reject
                width: Units.dp(Config.alert.buttonWidth)
                height: Units.dp(Config.alert.buttonHeight)
                textValue: qsTr(Strings.BUTTON_OK)
                onClicked: alert.deleteButtonClicked()
            }
            HubButton {
                objectName: "cancelButton"
                visible: !alert.reject
                width: Units.dp(Config.alert.buttonWidth)
                height: Units.dp(Config.alert.buttonHeight)
                textValue: qsTr(Strings.BUTTON_CANCEL)
                backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                borderColor: Items.ButtonSecondary.enabledState.borderColor
                textColor: Items.ButtonSecondary.enabledState.textColor
                onClicked: alert.cancelButtonClicked()
            }
            HubButton {
                objectName: alert.replace ? "replaceButton" : "removeButton"
                visible: !alert.reject
                width: Units.dp(Config.alert.buttonWidth)
                height: Units.dp(Config.alert.buttonHeight)
                textValue: alert.replace ? qsTr(Strings.BUTTON_REPLACE_DOC) : qsTr(Strings.BUTTON_REMOVE_DOC)
                textSize: 12
                onClicked: {
                    if (alert.replace)
                        alert.replaceButtonClicked()
                    else
                        alert.deleteButtonClicked()
                }
            }
        }
    }
}
