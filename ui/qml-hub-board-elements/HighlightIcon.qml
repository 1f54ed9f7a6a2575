import QtQuick 2.15
import "qrc:/assets.js" as Assets

// The highlighter's icon with a broad line under it in the highlighter's colour.
Item {
    id: highlightIcon

    property color lineColor: "#fffb5a"
    property color iconColor: "#2c2c38"

    PieIcon {
        anchors.fill: parent
        source: Assets.ICON_HIGHLIGHTER.asset
        tint: highlightIcon.iconColor
    }

    PieIcon {
        objectName: "colouredLine"
        anchors.fill: parent
        source: Assets.ICON_HIGHLIGHTER_LINE.asset
        tint: highlightIcon.lineColor
    }
}
