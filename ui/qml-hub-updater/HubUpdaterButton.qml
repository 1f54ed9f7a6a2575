import QtQuick 2.15
import "qrc:/components"
import "qrc:/items.js" as Items

// The updater's buttons: the primary style, or the secondary one for Later and Cancel.
HubButton {
    property bool secondary: false
    readonly property var style: secondary ? Items.ButtonSecondary : Items.ButtonPrimary

    backgroundColor: style.enabledState.backgroundColor
    borderColor: style.enabledState.borderColor
    textColor: style.enabledState.textColor
    pressedBackgroundColor: style.pressedState.backgroundColor
    pressedBorderColor: style.pressedState.borderColor
    pressedTextColor: style.pressedState.textColor
}
