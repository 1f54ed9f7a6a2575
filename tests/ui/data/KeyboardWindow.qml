import QtQuick 2.15
import "qrc:/components"

// The main window's arrangement: a text field with the focus and the program's keyboard panel,
// raised when the launcher asks for it.
Item {
    width: 1280
    height: 800

    TextInput {
        objectName: "field"
        width: 400
        height: 40
        focus: true
    }

    VirtualKeyboard {
        id: keyboard
        objectName: "keyboard"
    }

    Connections {
        target: launcher
        function onShowRequested() { keyboard.forceToShow = true }
    }
}
