import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Drop-down of the board menu button: rename, duplicate or delete the active board.
Rectangle {
    id: menu

    property int numberOfBoards: 1

    signal renameClicked()
    signal duplicateClicked()
    signal deleteClicked()

    width: Units.dp(144)
    height: Units.dp(131)
    color: Qt.rgba(1, 1, 1, 0.95)
    border.width: 1
    border.color: "#c8c8d0"

    Column {
        anchors.fill: parent
        Repeater {
            model: [
                { name: "renameItem", text: qsTr(Strings.LABEL_RENAME), color: "#2c2c38" },
                { name: "duplicateItem", text: qsTr(Strings.LABEL_DUPLICATE), color: "#2c2c38" },
                { name: "deleteItem", text: qsTr(Strings.LABEL_DELETE_BOARD), color: "#ec3c3c" }
            ]
            delegate: Item {
                objectName: modelData.name
                width: menu.width
                height: menu.height / 3
                opacity: index === 2 && menu.numberOfBoards <= 1 ? 0.4 : 1
                Text {
                    x: Units.dp(16)
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    textFormat: Text.PlainText
                    color: modelData.color
                    font.family: "Montserrat"
                    font.bold: true
                    font.pixelSize: Units.dp(15)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (index === 0)
                            menu.renameClicked()
                        else if (index === 1)
                            menu.duplicateClicked()
                        else if (menu.numberOfBoards > 1)
                            menu.deleteClicked()
                    }
                }
            }
        }
    }
}
