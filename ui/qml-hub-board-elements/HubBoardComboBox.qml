import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"

// Board chooser of the duplicate tab. Board names come from the workspace: plain text.
ComboBox {
    id: combo

    property var values: []
    property int initialIndex: 0
    // currentValue, the text of the selected entry, is the combo box's own: the model is the names.

    width: Units.dp(340)
    height: Units.dp(40)
    focusPolicy: Qt.NoFocus
    model: values
    currentIndex: initialIndex
    font.family: "Montserrat"
    font.pixelSize: Units.dp(15)

    contentItem: Text {
        leftPadding: Units.dp(10)
        verticalAlignment: Text.AlignVCenter
        text: combo.currentText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "#2c2c38"
        font: combo.font
    }

    background: Rectangle {
        radius: 3
        border.width: 1
        border.color: "#c8c8d0"
        color: "white"
    }

    delegate: ItemDelegate {
        width: combo.width
        height: Units.dp(36)
        highlighted: combo.highlightedIndex === index
        background: Rectangle { color: highlighted ? "#f0f0f0" : "white" }
        contentItem: Text {
            text: modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: "#2c2c38"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(15)
            font.bold: highlighted
        }
    }

    popup: Popup {
        y: combo.height
        width: combo.width
        height: Math.min(contentItem.implicitHeight, Units.dp(250))
        padding: 0
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: combo.popup.visible ? combo.delegateModel : null
            currentIndex: combo.highlightedIndex
        }
    }
}
