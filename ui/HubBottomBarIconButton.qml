import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"
import "qrc:/config-hub-bottombar.js" as BarConfig

// An icon button of the bottom bar's right-hand row.
Button {
    property url iconSource: ""

    width: Units.dp(BarConfig.buttonRow.buttonWidth)
    height: Units.dp(BarConfig.buttonRow.buttonHeight)
    padding: 0
    focusPolicy: Qt.NoFocus
    background: Item {}
    contentItem: Image {
        sourceSize: Qt.size(width, height)
        source: parent ? parent.iconSource : ""
    }
}
