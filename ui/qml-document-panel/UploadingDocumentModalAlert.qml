import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/assets.js" as Assets
import "qrc:/qml-document-panel/document_panel_config.js" as Config

// The question asked when the workspace is left while documents upload: stay, or leave, which
// cancels every upload first and leaves once the last one has ended.
Item {
    id: alert

    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var documents: typeof DOCUMENT_MODEL_LIST !== "undefined" ? DOCUMENT_MODEL_LIST : null
    property bool leaving: false
    property bool uploadsFinished: false
    property bool leaveSessionEmitted: false

    signal leaveSession()

    anchors.fill: parent
    z: 1000

    function _leave() {
        if (leaveSessionEmitted)
            return
        leaveSessionEmitted = true
        leaveSession()
        alert.destroy()
    }

    Connections {
        target: alert.hcm
        ignoreUnknownSignals: true
        function onUploadDocumentFinished() {
            if (alert.documents && alert.documents.uploadCounter === 0) {
                alert.uploadsFinished = true
                if (alert.leaving)
                    alert._leave()
            }
        }
    }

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

        Row {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -Units.dp(30)
            spacing: Units.dp(12)
            Image {
                id: spinner
                objectName: "spinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: alert.leaving
                width: Units.dp(24)
                height: width
                sourceSize: Qt.size(width, height)
                source: Assets.ICON_SPINNER.asset
                RotationAnimator on rotation {
                    running: spinner.visible
                    from: 0; to: 360; loops: Animation.Infinite; duration: Config.alert.spinnerMs
                }
            }
            Text {
                objectName: "alertMessage"
                width: Units.dp(Config.alert.width) - Units.dp(80)
                text: alert.leaving ? qsTr(Strings.LABEL_CANCELING_UPLOAD) : qsTr(Strings.LABEL_DOC_IN_PROGRESS)
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.alert.fontSize)
                color: "#2c2c38"
            }
        }
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Units.dp(24)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Units.dp(16)
            visible: !alert.leaving
            HubButton {
                objectName: "cancelButton"
                width: Units.dp(Config.alert.buttonWidth)
                height: Units.dp(Config.alert.buttonHeight)
                textValue: qsTr(Strings.BUTTON_CANCEL)
                backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                borderColor: Items.ButtonSecondary.enabledState.borderColor
                textColor: Items.ButtonSecondary.enabledState.textColor
                onClicked: alert.destroy()
            }
            HubButton {
                objectName: "leaveButton"
                width: Units.dp(Config.alert.buttonWidth)
                height: Units.dp(Config.alert.buttonHeight)
                textValue: qsTr(Strings.BUTTON_LEAVE_WS)
                onClicked: {
                    if (alert.uploadsFinished || (alert.documents && alert.documents.uploadCounter === 0)) {
                        alert._leave()
                        return
                    }
                    alert.leaving = true
                    if (alert.hcm)
                        alert.hcm.cancelUploadDocumentQueue()
                }
            }
        }
    }
}
