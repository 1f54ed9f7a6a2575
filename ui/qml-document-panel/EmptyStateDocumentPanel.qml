import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items

// The document panel of a workspace without documents.
Item {
    id: empty

    signal addDocument()

    Column {
        anchors.centerIn: parent
        width: parent.width - Units.dp(48)
        spacing: Units.dp(16)
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(Assets.ICON_DOCUMENT_TYPES.width)
            height: Units.dp(Assets.ICON_DOCUMENT_TYPES.height)
            sourceSize: Qt.size(width, height)
            source: Assets.ICON_DOCUMENT_TYPES.asset
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr(Strings.LABEL_WS_DOC_ARE_KEPT)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(18)
            color: Items.documentPanel.titleColor
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr(Strings.LABEL_ADD_FIRST_DOC)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(14)
            color: Items.documentPanel.titleColor
        }
        HubButton {
            objectName: "addDocumentButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(200)
            height: Units.dp(44)
            textValue: qsTr(Strings.BUTTON_ADD_DOC)
            onClicked: empty.addDocument()
        }
    }
}
