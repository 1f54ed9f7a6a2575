import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config

// The board choice of both PDF forms: the current board (selected at start) or all boards; the
// two boxes act as a pair.
Column {
    id: choice

    property string boardName: ""
    property int boardCount: 0
    property bool allBoardsSelected: false

    spacing: Units.dp(Config.selectBoard.spacing)

    Text {
        text: qsTr(Strings.TEXT_SELECT_BOARDS)
        textFormat: Text.PlainText
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.selectBoard.labelFontSize)
        color: Config.selectBoard.textColor
    }
    Row {
        spacing: Units.dp(Config.selectBoard.spacing)
        HubSendPDFSelectBox {
            objectName: "currentBoardBox"
            selected: !choice.allBoardsSelected
            title: qsTr(Strings.TITLE_CURRENT_BOARD)
            subtitle: choice.boardName
            imageNormal: Assets.ICON_CURRENT_BOARD_NORMAL.asset
            imageSelected: Assets.ICON_CURRENT_BOARD_SELECTED.asset
            checkImage: Assets.BUTTON_MARK_SELECTED.asset
            onSelectRequested: choice.allBoardsSelected = false
        }
        HubSendPDFSelectBox {
            objectName: "allBoardsBox"
            selected: choice.allBoardsSelected
            title: qsTr(Strings.TITLE_ALL_BOARDS)
            subtitle: choice.boardCount + " " + qsTr(Strings.SUBTITLE_BOARDS)
            imageNormal: Assets.ICON_ALL_BOARDS_NORMAL.asset
            imageSelected: Assets.ICON_ALL_BOARDS_SELECTED.asset
            checkImage: Assets.BUTTON_MARK_SELECTED.asset
            onSelectRequested: choice.allBoardsSelected = true
        }
    }
}
