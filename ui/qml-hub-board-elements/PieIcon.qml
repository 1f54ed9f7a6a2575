import QtQuick 2.15
import QtGraphicalEffects 1.15

// An icon drawn in one colour: the picture's shape filled with tint.
Item {
    id: icon

    property url source: ""
    property color tint: "#2c2c38"

    Image {
        id: picture
        anchors.fill: parent
        source: icon.source
        sourceSize: Qt.size(Math.max(1, Math.ceil(width)), Math.max(1, Math.ceil(height)))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: picture
        source: picture
        color: icon.tint
        cached: false
    }
}
