import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtGraphicalEffects 1.15
import Moxel 1.0
import "qrc:/components/config.js" as Config
import "qrc:/components/colors.js" as Colors
import "qrc:/assets.js" as Assets

// The formatting bar that floats above a text box or post-it note while it is edited: font family
// and size, colour, bold, italic, underline, bullets, alignment, the note's colour and delete. The
// bar and everything on it also move the item when dragged.
Rectangle {
    id: textToolbar

    property var editor: null
    readonly property var shape: editor ? editor.shape : null
    readonly property var canvas: editor ? editor.canvas : null
    readonly property bool postit: editor ? editor.postit : false
    readonly property alias familyBox: familyBox
    readonly property alias sizeBox: sizeBox
    readonly property alias colorDialog: colorDialog
    // The family box's first entry stands for a family that is not in the list.
    property bool specialFamily: false

    // The item's size and family shown in the boxes.
    function showFontSize() {
        if (!shape)
            return
        var index = Config.defaultTextSizeModel.indexOf(shape.fontSize)
        sizeBox.currentIndex = index < 0 ? 0 : index
    }

    function showFontFamily() {
        if (!shape)
            return
        var index = familyBox.model.indexOf(shape.fontFamily)
        specialFamily = index < 0
        familyBox.currentIndex = index < 0 ? 0 : index
    }

    function _pickColor(forBackground) {
        colorDialog.forBackground = forBackground
        colorDialog.color = forBackground ? shape.backgroundColor : shape.textColor
        colorDialog.open()
    }

    function _dialogClosed() {
        if (editor)
            editor.edit()
        if (typeof CANVAS_MANAGER !== "undefined" && CANVAS_MANAGER)
            CANVAS_MANAGER.showVirtualKeyboard()
    }

    function _delete() {
        if (!editor)
            return
        canvas.unlock(shape)
        editor.deleteItem()
    }

    width: Units.dp(Config.defaultTextToolbarWidth) + (postit ? 0 : Units.dp(sizeBox.width))
    height: Units.dp(40)
    radius: Units.dp(5)
    color: "white"
    transformOrigin: Item.BottomLeft

    Connections {
        target: textToolbar.shape
        ignoreUnknownSignals: true
        function onFontSizeChanged() { textToolbar.showFontSize() }
        function onFontFamilyChanged() { textToolbar.showFontFamily() }
    }

    // The bar itself is a handle for moving the item.
    MouseArea {
        objectName: "moveHandle"
        anchors.fill: parent
        drag.target: textToolbar.shape
        onPositionChanged: {
            if (drag.active && textToolbar.canvas)
                textToolbar.canvas.updatePosition(textToolbar.shape)
        }
        onReleased: {
            if (!textToolbar.shape)
                return
            textToolbar.shape.currentState = MoxelTypes.Drawed
            textToolbar.shape.dragFinished(Qt.point(textToolbar.shape.x, textToolbar.shape.y))
            if (textToolbar.canvas)
                textToolbar.canvas.shapeReleased(textToolbar.shape)
        }
    }

    Row {
        id: controls
        anchors.left: textToolbar.left
        anchors.leftMargin: Units.dp(20)
        anchors.right: textToolbar.right
        anchors.rightMargin: Units.dp(20)
        anchors.verticalCenter: textToolbar.verticalCenter
        spacing: Units.dp(9)

        ComboBox {
            id: familyBox
            objectName: "familyBox"
            width: Units.dp(160)
            height: Units.dp(32)
            focusPolicy: Qt.NoFocus
            model: Qt.fontFamilies()
            font.pixelSize: Units.dp(13)
            popup.height: Math.min(Units.dp(500), contentItem.implicitHeight + Units.dp(16))
            popup.width: Units.dp(250)
            onActivated: {
                if (index === 0 && textToolbar.specialFamily)
                    return
                textToolbar.specialFamily = false
                textToolbar.shape.fontFamily = model[index]
            }
        }

        ComboBox {
            id: sizeBox
            objectName: "sizeBox"
            visible: !textToolbar.postit
            width: Units.dp(70)
            height: Units.dp(32)
            focusPolicy: Qt.NoFocus
            model: Config.defaultTextSizeModel
            font.pixelSize: Units.dp(13)
            onActivated: textToolbar.shape.fontSize = model[index]
        }

        TextToolbarButton {
            objectName: "textColorButton"
            icon: Assets.ICON_SELECT_MENU_TEXT_COLOR_NORMAL.asset
            lineIcon: Assets.ICON_MENU_TEXT_COLOR_LINE.asset
            lineColor: textToolbar.shape ? textToolbar.shape.textColor : "black"
            onClicked: textToolbar._pickColor(false)
        }
        TextToolbarButton {
            objectName: "boldButton"
            icon: Assets.ICON_MENU_BOLD_NORMAL.asset
            checked: !!textToolbar.shape && textToolbar.shape.bold
            onClicked: textToolbar.shape.bold = !textToolbar.shape.bold
        }
        TextToolbarButton {
            objectName: "italicButton"
            icon: Assets.ICON_MENU_ITALIC_NORMAL.asset
            checked: !!textToolbar.shape && textToolbar.shape.italic
            onClicked: textToolbar.shape.italic = !textToolbar.shape.italic
        }
        TextToolbarButton {
            objectName: "underlineButton"
            icon: Assets.ICON_MENU_UNDERLINE_NORMAL.asset
            checked: !!textToolbar.shape && textToolbar.shape.underline
            onClicked: textToolbar.shape.underline = !textToolbar.shape.underline
        }
        TextToolbarButton {
            objectName: "bulletListButton"
            visible: !textToolbar.postit
            icon: Assets.ICON_MENU_LIST_NORMAL.asset
            checked: !!textToolbar.shape && textToolbar.shape.bulletList
            onClicked: textToolbar.shape.bulletList = !textToolbar.shape.bulletList
        }
        TextToolbarButton {
            objectName: "alignLeftButton"
            icon: Assets.ICON_MENU_ALIGN_LEFT_NORMAL.asset
            checked: !!textToolbar.shape && textToolbar.shape.alignment === Qt.AlignLeft
            onClicked: textToolbar.shape.alignment = Qt.AlignLeft
        }
        TextToolbarButton {
            objectName: "alignCenterButton"
            icon: Assets.ICON_MENU_ALIGN_CENTER_NORMAL.asset
            checked: !!textToolbar.shape && textToolbar.shape.alignment === Qt.AlignCenter
            onClicked: textToolbar.shape.alignment = Qt.AlignCenter
        }
        TextToolbarButton {
            objectName: "alignRightButton"
            icon: Assets.ICON_MENU_ALIGN_RIGHT_NORMAL.asset
            checked: !!textToolbar.shape && textToolbar.shape.alignment === Qt.AlignRight
            onClicked: textToolbar.shape.alignment = Qt.AlignRight
        }
        TextToolbarButton {
            objectName: "backgroundColorButton"
            visible: textToolbar.postit
            icon: Assets.ICON_MENU_NOTE_COLOR_NORMAL.asset
            lineIcon: Assets.ICON_MENU_NOTE_COLOR_LINE.asset
            lineColor: textToolbar.shape ? textToolbar.shape.backgroundColor : "transparent"
            onClicked: textToolbar._pickColor(true)
        }
        TextToolbarButton {
            objectName: "deleteButton"
            icon: Assets.ICON_MENU_REMOVE_NORMAL.asset
            onClicked: textToolbar._delete()
        }
    }

    ColorDialog {
        id: colorDialog
        property bool forBackground: false
        modality: Qt.ApplicationModal
        width: Units.dp(320)
        height: Units.dp(240)
        onAccepted: {
            if (forBackground)
                textToolbar.shape.backgroundColor = color
            else
                textToolbar.shape.textColor = color
            textToolbar._dialogClosed()
        }
        onRejected: textToolbar._dialogClosed()
    }

    Component.onCompleted: {
        showFontSize()
        showFontFamily()
    }
}
