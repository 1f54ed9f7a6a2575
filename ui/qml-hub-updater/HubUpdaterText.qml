import QtQuick 2.15
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// A line of the updater's screens: white, 24 design pixels, centred unless placed.
Text {
    property bool bold: false
    property bool light: false

    color: UpdaterConfig.text.color
    font.family: "Montserrat"
    font.pixelSize: mainWindow.dp(UpdaterConfig.text.fontSize)
    font.letterSpacing: mainWindow.dp(UpdaterConfig.text.letterSpacing)
    font.weight: bold ? Font.Bold : (light ? Font.Light : Font.Normal)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
