import QtQuick 2.15
import Moxel 1.0

// A pie-menu button with a sub-menu of one or two rings of sub-buttons outside the menu's ring,
// centred on its own sector. The sub-menu shows while the button is checked and expanded and the
// menu is open; the button shows the icon of its chosen tool.
PieButton {
    id: expandedButton

    // Level-1 and level-2 sub-buttons.
    property list<QtObject> buttons
    property list<QtObject> buttonsL2
    // The level-1 arc is arc / subArcDivisor when set (else arc / 3, or arc / 2.5 with a second ring).
    property real subArcDivisor: 0
    // Sub-buttons drawn in the colour chosen here (pen, shape, highlighter); the others are dark.
    property bool tintedSubButtons: false
    property url defaultIcon: ""
    readonly property color subButtonTint: tintedSubButtons ? selectedColor : "#2c2c38"
    readonly property bool subMenuVisible: checked && expanded && pieMenu !== null && pieMenu.checked
    readonly property alias subMenu: subMenuLayer

    onSubMenuVisibleChanged: TEST_MARKERS.mark("PieMenu.subMenu", objectName, subMenuVisible)

    // The sub-buttons as one array, level 1 first.
    function allSubButtons() {
        var all = []
        for (var i = 0; i < buttons.length; ++i)
            all.push(buttons[i])
        for (var j = 0; j < buttonsL2.length; ++j)
            all.push(buttonsL2[j])
        return all
    }

    function subButton(kind, value) {
        var all = allSubButtons()
        for (var i = 0; i < all.length; ++i) {
            var sub = all[i]
            if (sub.kind !== kind)
                continue
            if ((kind === "tool" && sub.toolValue === value) || (kind === "color" && Qt.colorEqual(sub.colorValue, value))
                    || (kind === "width" && sub.thicknessValue === value) || kind === "fill" || (kind === "action" && sub.actionName === value))
                return sub
        }
        return null
    }

    // Records the choice of sub and, with apply, sets it on the canvas at once. The fill switch
    // toggles, unless a shortcut gives its state (fillValue).
    function choose(sub, apply, fillValue) {
        var canvas = pieMenu ? pieMenu.target : null
        apply = apply && canvas
        switch (sub.kind) {
        case "tool":
            selectedTool = sub.toolValue
            selectedButton = sub
            if (pieMenu && pieMenu.selectedButton === expandedButton)
                pieMenu.selectedTool = selectedTool
            if (apply)
                canvas.currentShape = selectedTool
            break
        case "color":
            selectedColor = sub.colorValue
            currentColorButton = sub
            if (apply) {
                canvas.lineColor = selectedColor
                if (fillShape)
                    canvas.brushColor = selectedColor
            }
            break
        case "width":
            selectedThickness = sub.thicknessValue
            currentThicknessButton = sub
            if (apply)
                canvas.lineWidth = selectedThickness
            break
        case "fill":
            fillShape = fillValue === undefined ? !fillShape : fillValue
            fillButton = sub
            if (apply) {
                if (fillShape) {
                    canvas.brushColor = selectedColor
                    canvas.lineColor = selectedColor
                } else {
                    canvas.brushColor = "transparent"
                }
            }
            break
        }
        _showChoices()
    }

    function _showChoices() {
        allSubButtons().forEach(function (sub) {
            sub.checked = sub === selectedButton || sub === currentColorButton || sub === currentThicknessButton
                    || (sub.kind === "fill" && fillShape)
        })
    }

    function _subButtonClicked(sub) {
        if (sub.kind === "action") {
            sub.checked = false
            if (pieMenu)
                pieMenu.subActionTriggered(sub.actionName, expandedButton)
            return
        }
        choose(sub, true)
    }

    function _adopt(sub) {
        sub.parent = subMenuLayer
        sub.mainButton = expandedButton
        sub.bigMouse = true
        sub.pieMenu = Qt.binding(function () { return expandedButton.pieMenu })
        sub.enabled = Qt.binding(function () { return expandedButton.enabled })
        if (sub.kind === "tool" || sub.kind === "width" || sub.kind === "fill")
            sub.sneakSelectedColor = Qt.binding(function () { return expandedButton.subButtonTint })
        if (sub.kind === "width")
            sub.toolThickness = Qt.binding(function () { return sub.thicknessValue })
        sub.clicked.connect(function () { expandedButton._subButtonClicked(sub) })
    }

    // One ring of sub-buttons: centred on this button's sector, each subArc wide, between
    // innerRadius and innerRadius + ringWidth from the menu's centre.
    function _placeRing(list, subArc, innerRadius, ringWidth) {
        var centre = subMenuLayer.width / 2
        var first = startAngle + (list.length - 1) * subArc / 2
        for (var i = 0; i < list.length; ++i) {
            var sub = list[i]
            sub.arc = subArc
            sub.r = innerRadius
            sub.buttonWidth = ringWidth
            var a = first - i * subArc
            sub.angle = a
            sub.startAngle = a
            sub.rotation = a
            var distance = sub.width / 2 - sub._apexX
            var radians = a * Math.PI / 180
            sub.x = centre + distance * Math.cos(radians) - sub.width / 2
            sub.y = centre + distance * Math.sin(radians) - sub.height / 2
        }
    }

    function layoutSubMenu() {
        if (!pieMenu)
            return
        subMenuLayer.parent = pieMenu.subMenuLayer
        var level1 = []
        var level2 = []
        for (var i = 0; i < buttons.length; ++i)
            level1.push(buttons[i])
        for (var j = 0; j < buttonsL2.length; ++j)
            level2.push(buttonsL2[j])
        var twoRings = level2.length > 0
        var arc1 = subArcDivisor > 0 ? arc / subArcDivisor : (twoRings ? arc / 2.5 : arc / 3)
        var width1 = twoRings ? width / 2.3 : width / 1.5
        _placeRing(level1, arc1, ringRadius, width1)
        if (twoRings)
            _placeRing(level2, arc / 3, ringRadius + width1, width / 1.5)
    }

    iconSource: selectedButton && selectedButton.kind === "tool" ? selectedButton.iconSource : defaultIcon

    Item {
        id: subMenuLayer
        objectName: "subMenu"
        anchors.fill: parent
        visible: expandedButton.subMenuVisible
    }

    Component.onCompleted: {
        allSubButtons().forEach(_adopt)
        _showChoices()
    }
}
