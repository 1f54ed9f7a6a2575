import QtQuick 2.15
import QtQuick.VirtualKeyboard 2.15

// The on-screen keyboard: half the window wide, waiting below the bottom edge until asked for.
InputPanel {
    id: panel

    property bool forceToShow: false

    z: 99
    width: parent ? parent.width / 2 : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height : 0

    onActiveChanged: {
        if (!active)
            forceToShow = false
    }

    states: State {
        name: "visible"
        when: panel.forceToShow && panel.active
        PropertyChanges {
            target: panel
            y: panel.parent.height - panel.height
        }
    }

    transitions: Transition {
        from: ""
        to: "visible"
        reversible: true
        NumberAnimation {
            properties: "y"
            duration: 250
            easing.type: Easing.InOutQuad
        }
    }
}
