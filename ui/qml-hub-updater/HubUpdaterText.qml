import QtQuick 2.15
import "qrc:/components"
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// A line of the updater's screens: white, 24 design pixels, centred unless placed.
Text {
    property bool bold: false
    property bool light: false
    // Where its lines end, in its parent: lines beyond its height grow downwards from the top
    // or both ways from the centre.
    readonly property real drawnBottom: y + Math.max(height, verticalAlignment === Text.AlignTop ? contentHeight
                                                                                               : (height + contentHeight) / 2)

    color: UpdaterConfig.text.color
    font.family: "Montserrat"
    font.pixelSize: Units.dp(UpdaterConfig.text.fontSize)
    font.letterSpacing: Units.dp(UpdaterConfig.text.letterSpacing)
    font.weight: bold ? Font.Bold : (light ? Font.Light : Font.Normal)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
