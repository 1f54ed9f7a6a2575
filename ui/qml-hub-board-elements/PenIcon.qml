import QtQuick 2.15
import "qrc:/assets.js" as Assets

// The pen's icon with a line under it in the pen's colour.
Item {
    id: penIcon

    property color lineColor: "black"
    property color iconColor: "#2c2c38"

    PieIcon {
        anchors.fill: parent
        source: Assets.ICON_PEN.asset
        tint: penIcon.iconColor
    }

    PieIcon {
        objectName: "colouredLine"
        anchors.fill: parent
        source: Assets.ICON_PEN_LINE.asset
        tint: penIcon.lineColor
    }
}
