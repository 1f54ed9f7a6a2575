import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config

// The form that saves the PDF of a board or of all boards into a folder: the board choice, then
// the file chooser. A press outside the form cancels it.
Item {
    id: form

    property string boardName: ""
    property int boardCount: 0
    readonly property alias exportAll: boards.allBoardsSelected
    property url pdfFile: ""

    signal chooseFolderClicked(bool exportAll)
    signal cancelClicked()

    anchors.fill: parent
    z: 900
    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: Config.pdfForm.fadeMs } }

    Rectangle {
        anchors.fill: parent
        color: Config.pdfForm.overlayColor
        opacity: Config.pdfForm.overlayOpacity
    }
    MouseArea {
        anchors.fill: parent
        onClicked: form.cancelClicked()
        onWheel: wheel.accepted = true
    }

    Rectangle {
        objectName: "downloadForm"
        anchors.centerIn: parent
        width: Units.dp(Config.pdfForm.downloadWidth)
        height: Units.dp(Config.pdfForm.downloadHeight)
        radius: Units.dp(Config.pdfForm.radius)
        color: Config.pdfForm.backgroundColor

        MouseArea { anchors.fill: parent }

        Column {
            anchors.fill: parent
            anchors.margins: Units.dp(Config.pdfForm.padding)
            spacing: Units.dp(Config.pdfForm.spacing)
            Text {
                text: qsTr(Strings.TEXT_DOWNLOAD_PDF)
                textFormat: Text.PlainText
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.pdfForm.titleFontSize)
                color: Config.pdfForm.textColor
            }
            HubSendPDFSelectBoard {
                id: boards
                boardName: form.boardName
                boardCount: form.boardCount
            }
        }
        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Units.dp(Config.pdfForm.padding)
            spacing: Units.dp(Config.pdfForm.spacing)
            HubButton {
                objectName: "cancelButton"
                width: Units.dp(Config.pdfForm.cancelWidth)
                height: Units.dp(Config.pdfForm.buttonHeight)
                textValue: qsTr(Strings.BUTTON_CANCEL)
                backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                borderColor: Items.ButtonSecondary.enabledState.borderColor
                textColor: Items.ButtonSecondary.enabledState.textColor
                onClicked: form.cancelClicked()
            }
            HubButton {
                objectName: "chooseFolderButton"
                width: Units.dp(Config.pdfForm.chooseWidth)
                height: Units.dp(Config.pdfForm.buttonHeight)
                textValue: qsTr(Strings.BUTTON_CHOOSE_FOLDER)
                onClicked: form.chooseFolderClicked(boards.allBoardsSelected)
            }
        }
    }
}
