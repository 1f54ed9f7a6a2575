import QtQuick 2.15
import Moxel 1.0
import "qrc:/app_colors.js" as AppColors

// One button of the pie menu: an annular sector of arc degrees between the radii r and
// r + buttonWidth. The item holds the sector with its apex outside on the left, so that turning the
// item by its angle about its centre puts the sector on the ring. Its icon stays upright.
//
// A top-level button records the choices made in its sub-menu (selectedTool, selectedButton, the
// colour and width and their buttons, the fill switch); a sub-button sets one of them (kind "tool",
// "color", "width" or "fill") or runs an action (kind "action").
Item {
    id: button

    // ---------------------------------------------------------------- geometry
    property real arc: 45
    property real r: 100
    property real buttonWidth: 100
    property real lineWidth: 1
    // Direction of the sector on the ring, in degrees; the item is turned by it.
    property real angle: 0
    property real startAngle: 0
    property real ringRadius: 0
    property point menuCenter: Qt.point(0, 0)

    readonly property real _halfArc: arc * Math.PI / 360
    readonly property real _outer: r + buttonWidth
    // The apex of the sector, in the item's coordinates.
    readonly property real _apexX: lineWidth / 2 - r * Math.cos(_halfArc)
    readonly property point bandCenter: Qt.point(_apexX + r + buttonWidth / 2, height / 2)

    width: _outer - r * Math.cos(_halfArc) + lineWidth
    height: 2 * _outer * Math.sin(_halfArc) + lineWidth

    // ---------------------------------------------------------------- look
    property color color: AppColors.pieButtonColorNormal
    property color colorSelected: AppColors.pieButtonColorSelected
    property color borderColor: "#d7d7d7"
    property bool toggleStyle: false
    property color toggleColor: "white"
    property bool bigMouse: false
    property url iconSource: ""
    property color sneakSelectedColor: "#2c2c38"
    // A coloured icon item (the pen's or the highlighter's) shown instead of the tinted icon.
    property Component iconItem: null
    // Width buttons show a dot of this diameter.
    property real toolThickness: 0
    // Shown in the menu; a button left out takes no place on the ring.
    property bool shown: true

    // ---------------------------------------------------------------- behaviour
    property bool checkable: true
    property bool checked: false
    property bool expanded: false
    property bool hasShortcut: true
    property bool actionOnPressAndHold: true
    property bool useMainButtonImage: true
    // Checking it leaves the chosen tool as it is (it only opens a sub-menu).
    property bool keepsSelectedTool: false
    readonly property alias pressed: mouse.pressed

    property var pieMenu: null
    property var mainButton: button
    property string kind: "tool"
    property int toolValue: MoxelTypes.None
    property color colorValue: "black"
    property real thicknessValue: 0
    property string actionName: ""

    // ---------------------------------------------------------------- choices of a top-level button
    property int selectedTool: MoxelTypes.None
    property var selectedButton: null
    property color selectedColor: "black"
    property var currentColorButton: null
    property real selectedThickness: 0
    property var currentThicknessButton: null
    property bool fillShape: false
    property var fillButton: null

    property var _heldShortCut: null

    signal clicked()
    signal shortCutClicked(var shortcut)

    function _click() {
        if (checkable)
            checked = !checked
        clicked()
    }

    function _hold(mouseEvent) {
        if (checkable)
            checked = !checked
        if (actionOnPressAndHold)
            clicked()
        if (hasShortcut && pieMenu)
            _heldShortCut = pieMenu.createShortCut(button, mouse.mapToItem(null, mouseEvent.x, mouseEvent.y))
    }

    function _followFinger(mouseEvent) {
        if (_heldShortCut)
            _heldShortCut.moveTo(mouse.mapToItem(null, mouseEvent.x, mouseEvent.y))
    }

    function _letGo() {
        if (_heldShortCut) {
            var shortcut = _heldShortCut
            _heldShortCut = null
            shortcut.dropped()
        }
    }

    // A shortcut chooses again what it was made of: a top-level button becomes the checked one, a
    // sub-button its button's choice.
    onShortCutClicked: {
        if (mainButton === button) {
            if (pieMenu)
                pieMenu.checkButton(button)
        } else if (typeof mainButton.choose === "function") {
            mainButton.choose(button, false, shortcut.fillShape)
        }
    }

    Canvas {
        id: sector
        anchors.fill: parent
        antialiasing: true

        // Sub-buttons (bigMouse) show their choice by their icon's opacity only.
        readonly property color fill: (button.pressed || button.checked) && !button.bigMouse ? button.colorSelected : button.color
        onFillChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        Connections {
            target: button
            function onCheckedChanged() { sector.requestPaint() }
            function onToggleStyleChanged() { sector.requestPaint() }
        }

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var ax = button._apexX
            var ay = height / 2
            var half = button._halfArc
            ctx.beginPath()
            ctx.arc(ax, ay, button._outer, -half, half, false)
            ctx.arc(ax, ay, button.r, half, -half, true)
            ctx.closePath()
            ctx.fillStyle = fill
            ctx.fill()
            ctx.lineWidth = button.lineWidth
            ctx.strokeStyle = button.borderColor
            ctx.stroke()
            if (button.toggleStyle && button.checked) {
                ctx.beginPath()
                ctx.arc(ax, ay, button._outer + 1, -half, half, false)
                ctx.arc(ax, ay, button.r + button.buttonWidth / 2, half, -half, true)
                ctx.closePath()
                ctx.fillStyle = button.toggleColor
                ctx.fill()
            }
        }
    }

    // The icon or dot, upright whatever the sector's turn.
    Item {
        id: content
        objectName: "content"
        readonly property real side: Math.min(button.width, button.height) * (button.bigMouse ? 0.47 : 0.4)
        x: button.bandCenter.x - width / 2
        y: button.bandCenter.y - height / 2
        width: side
        height: side
        rotation: -button.rotation
        opacity: button.pressed || button.checked ? 1 : (button.bigMouse ? 0.5 : 0.7)

        PieIcon {
            anchors.fill: parent
            visible: button.iconItem === null && button.iconSource != "" && button.kind !== "color" && button.kind !== "width"
            source: button.iconSource
            tint: button.sneakSelectedColor
        }

        Loader {
            anchors.fill: parent
            sourceComponent: button.iconItem
            active: button.iconItem !== null
        }

        // A colour button shows its colour.
        Circle {
            anchors.centerIn: parent
            visible: button.kind === "color"
            diameter: parent.width
            color: button.colorValue
            border.width: 1
            border.color: "#d7d7d7"
        }

        // A width button shows a dot as wide as the line.
        Circle {
            objectName: "thicknessDot"
            anchors.centerIn: parent
            visible: button.kind === "width"
            diameter: button.toolThickness
            color: button.sneakSelectedColor
        }
    }

    MouseArea {
        id: mouse
        objectName: "touchArea"
        readonly property real chord: 2 * (button.r + button.buttonWidth / 2) * Math.sin(button._halfArc)
        width: button.bigMouse ? button.buttonWidth : 0.8 * button.buttonWidth
        height: button.bigMouse ? chord : 0.8 * button.buttonWidth
        x: button.bandCenter.x - width / 2
        y: button.bandCenter.y - height / 2
        enabled: button.enabled
        onClicked: button._click()
        onPressAndHold: button._hold(mouse)
        onPositionChanged: button._followFinger(mouse)
        onReleased: button._letGo()
        onCanceled: button._letGo()
    }
}
