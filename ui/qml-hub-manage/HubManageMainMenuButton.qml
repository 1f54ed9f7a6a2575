import QtQuick 2.15
import "qrc:/components"
import "qrc:/qml-hub-manage/config-hub-manage.js" as ManageConfig

// An entry of the settings screen's page menu: a text button, bold while selected.
Item {
    id: button

    property string textValue: ""
    property real fontSize: ManageConfig.menuButton.fontSize
    readonly property real paintedHeight: label.paintedHeight
    property bool selected: false

    signal clicked()

    width: label.paintedWidth + 2 * Units.dp(ManageConfig.menuButton.padding)
    height: Units.dp(ManageConfig.menuButton.height)
    opacity: enabled ? 1 : ManageConfig.menuButton.disabledOpacity

    Text {
        id: label
        x: Units.dp(ManageConfig.menuButton.padding)
        anchors.verticalCenter: parent.verticalCenter
        text: button.textValue
        textFormat: Text.PlainText
        color: button.enabled ? ManageConfig.menuButton.color : ManageConfig.menuButton.disabledColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(button.fontSize)
        font.letterSpacing: Units.dp(ManageConfig.menuButton.letterSpacing)
        font.weight: button.selected ? Font.Bold : Font.Light
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
