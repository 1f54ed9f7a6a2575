import QtQuick 2.15
import "qrc:/assets.js" as Assets

// Cut, copy, paste and select-all above a text input, shown while it has a selection or after
// a long press.
Item {
    id: menu

    property Item input: null
    property bool longPress: false

    readonly property bool hasSelection: input !== null && input.selectedText !== undefined && input.selectedText.length > 0

    parent: input ? input.parent : null
    x: input ? input.x : 0
    y: input ? input.y - height - Units.dp(5) : 0
    z: 10
    width: Units.dp(200)
    height: Units.dp(48)
    visible: input !== null && (hasSelection || longPress)

    Rectangle {
        anchors.fill: parent
        color: "white"
        radius: Units.dp(8)
        border.width: 1
        border.color: "#d7d7d7"
    }

    component MenuButton: Image {
        id: button
        property url normalSource
        property url pressedSource
        property url inactiveSource
        signal activated()
        width: Units.dp(24)
        height: Units.dp(24)
        sourceSize: Qt.size(width, height)
        source: !enabled ? inactiveSource : (area.pressed ? pressedSource : normalSource)
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: button.activated()
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: Units.dp(24)

        MenuButton {
            objectName: "cutButton"
            enabled: !menu.longPress
            normalSource: Assets.ICON_CUT_NORMAL.asset
            pressedSource: Assets.ICON_CUT_PRESSED.asset
            inactiveSource: Assets.ICON_CUT_INACTIVE.asset
            onActivated: {
                menu.input.cut()
                menu.longPress = false
            }
        }
        MenuButton {
            objectName: "copyButton"
            enabled: !menu.longPress
            normalSource: Assets.ICON_COPY_NORMAL.asset
            pressedSource: Assets.ICON_COPY_PRESSED.asset
            inactiveSource: Assets.ICON_COPY_INACTIVE.asset
            onActivated: {
                menu.input.copy()
                menu.input.deselect()
                menu.longPress = false
            }
        }
        MenuButton {
            objectName: "pasteButton"
            enabled: menu.input !== null && menu.input.canPaste
            normalSource: Assets.ICON_PASTE_NORMAL.asset
            pressedSource: Assets.ICON_PASTE_PRESSED.asset
            inactiveSource: Assets.ICON_PASTE_INACTIVE.asset
            onActivated: {
                menu.input.paste()
                menu.input.cursorPosition = menu.input.selectionEnd
                menu.longPress = false
            }
        }
        MenuButton {
            objectName: "selectAllButton"
            normalSource: Assets.ICON_SELECT_NORMAL.asset
            pressedSource: Assets.ICON_SELECT_PRESSED.asset
            inactiveSource: Assets.ICON_SELECT_INACTIVE.asset
            onActivated: {
                menu.input.selectAll()
                menu.longPress = false
            }
        }
    }
}
