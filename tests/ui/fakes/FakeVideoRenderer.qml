import QtQuick 2.15

// The call layer's video item without the layer: a dark picture that names its source, so that
// the screenshots show which sink each area holds.
Rectangle {
    enum FillMode { Stretch, PreserveAspectFit, PreserveAspectCrop }

    property var source: null
    property int fillMode: 0

    color: source && source.color ? source.color : "#303040"
    Text {
        anchors.centerIn: parent
        text: parent.source && parent.source.label ? parent.source.label : ""
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 14
    }
}
