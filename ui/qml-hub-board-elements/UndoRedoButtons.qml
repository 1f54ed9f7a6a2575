import QtQuick 2.15
import "qrc:/components"
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items

// Undo above redo. A click is passed on only while its action is enabled.
Column {
    id: undoRedo

    property bool undoEnabled: false
    property bool redoEnabled: false

    signal undoClicked()
    signal redoClicked()

    spacing: Units.dp(12)

    Repeater {
        model: [
            { name: "undo", normal: Assets.BUTTON_UNDO_NORMAL, pressed: Assets.BUTTON_UNDO_PRESSED, inactive: Assets.BUTTON_UNDO_INACTIVE },
            { name: "redo", normal: Assets.BUTTON_REDO_NORMAL, pressed: Assets.BUTTON_REDO_PRESSED, inactive: Assets.BUTTON_REDO_INACTIVE }
        ]

        Rectangle {
            id: roundButton
            readonly property bool active: modelData.name === "undo" ? undoRedo.undoEnabled : undoRedo.redoEnabled
            objectName: modelData.name + "Button"
            width: Units.dp(Items.wsButton.width)
            height: Units.dp(Items.wsButton.height)
            radius: Units.dp(Items.wsButton.radius)
            color: area.pressed && active ? Items.wsButton.pressedColor : Items.wsButton.backgroundColor
            opacity: Items.wsButton.opacity

            Image {
                anchors.centerIn: parent
                width: Units.dp(Items.wsButton.iconSize)
                height: width
                sourceSize: Qt.size(width, height)
                source: !roundButton.active ? modelData.inactive.asset : (area.pressed ? modelData.pressed.asset : modelData.normal.asset)
            }

            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: {
                    if (!roundButton.active)
                        return
                    if (modelData.name === "undo")
                        undoRedo.undoClicked()
                    else
                        undoRedo.redoClicked()
                }
            }
        }
    }
}
