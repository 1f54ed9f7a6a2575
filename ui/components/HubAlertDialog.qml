import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets

// Modal dialog over the whole window: a title, a message and OK, or the caller's own buttons
// placed in `dialog` when defaultButtons is false.
Popup {
    id: popup

    property string text: ""
    property string titleText: ""
    property bool defaultButtons: true
    property alias dialog: box

    signal dialogClosed()

    function _close() {
        popup.close()
        popup.dialogClosed()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0

    background: Rectangle {
        color: "white"
        opacity: 0.4
        MouseArea { anchors.fill: parent }
    }

    contentItem: Item {
        DropShadow {
            anchors.fill: box
            source: box
            radius: 6
            samples: 16
            horizontalOffset: 0
            verticalOffset: 1
            color: Qt.rgba(0, 0, 0, 0.2)
        }

        Rectangle {
            id: box
            anchors.centerIn: parent
            width: Units.dp(500)
            height: Units.dp(290)
            radius: Units.dp(8)
            color: "white"
            border.width: 1
            border.color: "#d7d7d7"

            Text {
                id: title
                anchors.top: parent.top
                anchors.topMargin: Units.dp(22)
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(Units.dp(96), implicitWidth)
                height: Units.dp(22)
                horizontalAlignment: Text.AlignHCenter
                text: popup.titleText
                textFormat: Text.PlainText
                color: "#a0a0a8"
                font.family: "Montserrat"
                font.pixelSize: Units.dp(16)
                font.letterSpacing: Units.dp(0.5)
                font.bold: true
            }

            Rectangle {
                anchors.top: parent.top
                anchors.topMargin: Units.dp(60)
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(452)
                height: Units.dp(2)
                border.width: 1
                border.color: "#d7d7d7"
            }

            Text {
                anchors.top: parent.top
                anchors.topMargin: Units.dp(112)
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(429)
                height: Units.dp(48)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                lineHeight: 1.5
                text: popup.text
                textFormat: Text.PlainText
                color: "#2c2c38"
                font.family: "Montserrat"
                font.pixelSize: Units.dp(16)
            }

            HubButton {
                objectName: "alertOkButton"
                visible: popup.defaultButtons
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(25)
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Units.dp(24)
                width: Units.dp(184)
                height: Units.dp(48)
                textValue: qsTr(Strings.BUTTON_OK)
                onClicked: popup._close()
            }

            Image {
                objectName: "alertCloseButton"
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(8)
                anchors.verticalCenter: title.verticalCenter
                width: Units.dp(Assets.ICON_CLOSE.width)
                height: Units.dp(Assets.ICON_CLOSE.height)
                sourceSize: Qt.size(width, height)
                source: Assets.ICON_CLOSE.asset
                MouseArea {
                    anchors.fill: parent
                    onClicked: popup._close()
                }
            }
        }
    }
}
