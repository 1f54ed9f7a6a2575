import QtQuick 2.15
import "qrc:/components"
import "qrc:/items.js" as Items
import "qrc:/qml-hub-updater/config-hub-updater.js" as UpdaterConfig

// The updater's buttons: the primary style, or the secondary one for Later and Cancel. A button
// stands at its design top, or lower when the text above it needs the room.
HubButton {
    property bool secondary: false
    readonly property var style: secondary ? Items.ButtonSecondary : Items.ButtonPrimary
    property real designTop: 0
    property Item textAbove: null

    y: Math.max(Units.dp(designTop),
                textAbove && textAbove.visible ? textAbove.drawnBottom + Units.dp(UpdaterConfig.buttonSpacing) : 0)

    backgroundColor: style.enabledState.backgroundColor
    borderColor: style.enabledState.borderColor
    textColor: style.enabledState.textColor
    pressedBackgroundColor: style.pressedState.backgroundColor
    pressedBorderColor: style.pressedState.borderColor
    pressedTextColor: style.pressedState.textColor
}
