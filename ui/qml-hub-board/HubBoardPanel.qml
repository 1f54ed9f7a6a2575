import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets

// The bar at the bottom centre of the workspace screen: show or hide the board strip, page
// through the boards, add one. The host binds the texts and switches and answers the signals.
Item {
    id: panel

    property bool boardListVisible: false
    property bool leftBoardButtonEnabled: false
    property bool rightBoardButtonEnabled: false
    property string boardsPaginationLabelText: qsTr(Strings.LABEL_BOARDS)
    property var workspaceModel: null

    signal showBoards()
    signal hideBoards()
    signal addBoard()
    signal previousBoard()
    signal nextBoard()

    width: Units.dp(487)
    height: Units.dp(48)

    onBoardsPaginationLabelTextChanged: TEST_MARKERS.mark("HubBoardPanel.label", boardsPaginationLabelText)

    // Curved corners at the top only.
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -radius
        radius: Units.dp(14)
        color: "#181d30"
        opacity: 0.85
        clip: true
    }
    MouseArea { anchors.fill: parent }

    Row {
        anchors.fill: parent

        Item {
            objectName: "showHideBoards"
            width: Units.dp(139)
            height: parent.height
            Row {
                anchors.centerIn: parent
                spacing: Units.dp(6)
                Image {
                    width: Units.dp(24); height: width
                    anchors.verticalCenter: parent.verticalCenter
                    source: panel.boardListVisible ? Assets.ICON_DOWN.asset : Assets.ICON_UP.asset
                    sourceSize: Qt.size(width, height)
                }
                Text {
                    objectName: "showHideLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.boardListVisible ? qsTr(Strings.LABEL_HIDE_BOARDS) : qsTr(Strings.LABEL_SHOW_BOARDS)
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(13)
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.boardListVisible ? panel.hideBoards() : panel.showBoards()
            }
        }

        Rectangle { width: 1; height: parent.height; color: "#3a3f55" }

        Item {
            width: Units.dp(180)
            height: parent.height
            Image {
                objectName: "previousBoard"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(36); height: width
                source: panel.leftBoardButtonEnabled ? Assets.BUTTON_ARROW_LEFT_NORMAL.asset : Assets.BUTTON_ARROW_LEFT_DISABLED.asset
                sourceSize: Qt.size(width, height)
                MouseArea {
                    anchors.fill: parent
                    enabled: panel.leftBoardButtonEnabled
                    onClicked: panel.previousBoard()
                }
            }
            Text {
                objectName: "paginationLabel"
                anchors.centerIn: parent
                text: panel.boardsPaginationLabelText
                textFormat: Text.PlainText
                color: "white"
                font.family: "Montserrat"
                font.pixelSize: Units.dp(13)
            }
            Image {
                objectName: "nextBoard"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(36); height: width
                source: panel.rightBoardButtonEnabled ? Assets.BUTTON_ARROW_RIGHT_NORMAL.asset : Assets.BUTTON_ARROW_RIGHT_DISABLED.asset
                sourceSize: Qt.size(width, height)
                MouseArea {
                    anchors.fill: parent
                    enabled: panel.rightBoardButtonEnabled
                    onClicked: panel.nextBoard()
                }
            }
        }

        Rectangle { width: 1; height: parent.height; color: "#3a3f55" }

        Item {
            objectName: "addBoard"
            width: Units.dp(119)
            height: parent.height
            Row {
                anchors.centerIn: parent
                spacing: Units.dp(6)
                Image {
                    width: Units.dp(24); height: width
                    anchors.verticalCenter: parent.verticalCenter
                    source: Assets.ICON_ADD_BOARD.asset
                    sourceSize: Qt.size(width, height)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(Strings.LABEL_ADD_BOARD)
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(13)
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.addBoard()
            }
        }
    }
}
