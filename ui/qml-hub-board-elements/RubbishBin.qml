import QtQuick 2.15
import "qrc:/components"
import "qrc:/config.js" as Config

// The rubbish bin of the board: out of sight at its initial place, slid in while something can be
// thrown away, and larger with its hover picture while something is over it. Shortcuts are dropped
// on its drop area; board items are tested against it by the canvas.
Image {
    id: bin

    property real initialX: 0
    property real initialY: 0
    readonly property alias dropArea: dropArea

    width: Units.dp(Config.rubbishBinWidth)
    height: Units.dp(Config.rubbishBinHeigth)
    sourceSize: Qt.size(Units.dp(Config.rubbishBinImage.width) * Config.rubbishBinOpenScale,
                        Units.dp(Config.rubbishBinImage.height) * Config.rubbishBinOpenScale)
    // Not a change of the open state: the transition would show it only at its end.
    source: state === Config.rubbishBinStates.open ? Config.rubbishBinHoverImage.asset : Config.rubbishBinImage.asset
    x: initialX
    y: initialY - Units.dp(Config.rubbishBinHeigth)
    opacity: -2
    state: Config.rubbishBinStates.hidden

    states: [
        State {
            name: Config.rubbishBinStates.hidden
            PropertyChanges { target: bin; x: bin.initialX; opacity: -2 }
        },
        State {
            name: Config.rubbishBinStates.showed
            PropertyChanges { target: bin; x: bin.initialX - Units.dp(Config.rubbishBinWidth + Config.rubbishBinRightMargin); opacity: 1 }
        },
        State {
            name: Config.rubbishBinStates.open
            PropertyChanges {
                target: bin
                x: bin.initialX - Units.dp(Config.rubbishBinWidth + Config.rubbishBinRightMargin)
                opacity: 1
                width: Units.dp(Config.rubbishBinWidth) * Config.rubbishBinOpenScale
                height: Units.dp(Config.rubbishBinHeigth) * Config.rubbishBinOpenScale
            }
        }
    ]

    transitions: Transition {
        NumberAnimation { properties: "x,y"; duration: 500; easing.type: Easing.OutQuad }
        NumberAnimation { property: "opacity"; duration: 500; easing.type: Easing.InQuad }
        NumberAnimation { properties: "width,height"; duration: 200; easing.type: Easing.Linear }
    }

    DropArea {
        id: dropArea
        objectName: "dropArea"
        anchors.fill: parent
        keys: ["shortcut"]
    }
}
