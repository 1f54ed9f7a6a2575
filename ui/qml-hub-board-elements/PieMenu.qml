import QtQuick 2.15
import QtGraphicalEffects 1.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/items.js" as Items
import "qrc:/app_colors.js" as AppColors
import "qrc:/config.js" as Config

// The round menu of the board's tools. Closed, it shows the chosen tool's icon; open (checked), its
// tool buttons lie on a ring around it. It keeps which button is chosen and which was before, and
// the shortcuts dragged out of it.
Item {
    id: pieMenu

    property var toolbar: null
    property var target: null                 // the canvas
    property bool checked: false
    property var buttons: []
    property var selectedButton: null
    property var previousButton: null
    property int selectedTool: MoxelTypes.None
    property color colorExpanded: Items.wsPieMenu.colorExpanded
    property color borderColor: Items.wsPieMenu.borderColor
    property real borderMargin: Units.dp(10)
    property real scaleIcon: 0.5
    property real buttonsLayersFactor: 2.5
    property var shortCuts: []
    property bool draggingShortCut: false
    property bool shortCutOverRubbishBin: false
    readonly property bool buttonPressed: ownArea.pressed
    readonly property alias ringLayer: ringLayer
    readonly property alias subMenuLayer: subMenuLayer
    readonly property alias ownArea: ownArea
    // Where shortcuts are put, and the component that makes them.
    property Item shortCutLayer: parent
    property Component shortCutComponent: null

    signal subActionTriggered(string action, var button)

    function visibleButtons() {
        return buttons.filter(function (button) { return button.shown })
    }

    // Puts each shown button on the ring: 360 / n degrees each, the i-th at i times that.
    function layoutButtons() {
        var shown = visibleButtons()
        var n = shown.length
        if (n === 0)
            return
        var arc = 360 / n
        var ringRadius = ringLayer.width / 2
        var r = innerCircle.width / 2
        buttons.forEach(function (button) {
            if (!button.shown)
                button.visible = false
        })
        for (var i = 0; i < n; ++i) {
            var button = shown[i]
            var a = i * arc
            button.parent = ringLayer
            button.pieMenu = pieMenu
            button.arc = arc
            button.r = r
            button.buttonWidth = ringRadius - r
            var arcOffset = r - r * Math.cos(arc * Math.PI / 360)
            var distance = r + button.width / 2 - arcOffset
            var radians = a * Math.PI / 180
            button.x = ringRadius + distance * Math.cos(radians) - button.width / 2
            button.y = ringRadius + distance * Math.sin(radians) - button.height / 2
            button.angle = a
            button.startAngle = a
            button.ringRadius = ringRadius
            button.menuCenter = Qt.point(ringRadius, ringRadius)
            button.rotation = a
            button.visible = true
            if (button.layoutSubMenu)
                button.layoutSubMenu()
        }
    }

    // Makes button the only checked one. The button chosen until then becomes the previous one,
    // shortcuts lose their selection, and (unless it only opens a sub-menu) the button's tool
    // becomes the chosen tool.
    function checkButton(button) {
        if (button !== selectedButton)
            previousButton = selectedButton
        buttons.forEach(function (other) { other.checked = other === button })
        unselectShortCuts()
        if (!button.keepsSelectedTool) {
            selectedButton = button
            selectedTool = button.selectedTool
        }
    }

    // Opens button's sub-menu and closes every other; a second call closes it.
    function toggleSubMenu(button) {
        var open = !button.expanded
        buttons.forEach(function (other) { other.expanded = false })
        button.expanded = open
    }

    function closeSubMenus() {
        buttons.forEach(function (button) { button.expanded = false })
    }

    function unselectShortCuts() {
        shortCuts.forEach(function (shortcut) { shortcut.selected = false })
    }

    function selectShortCut(shortcut) {
        unselectShortCuts()
        shortcut.selected = true
    }

    // A shortcut of button's current choice, under the finger (scenePoint); it follows the finger
    // until it is let go.
    function createShortCut(button, scenePoint) {
        if (!shortCutComponent || !shortCutLayer || !target)
            return null
        var main = button.mainButton
        var replay = [main]
        var sub = button !== main && !button.actionOnPressAndHold ? button : main.selectedButton
        if (sub && sub !== main)
            replay.push(sub)
        ;[main.currentColorButton, main.currentThicknessButton, main.fillButton].forEach(function (extra) {
            if (extra && replay.indexOf(extra) < 0)
                replay.push(extra)
        })
        var imageButton = button.useMainButtonImage ? main : button
        var shortcut = shortCutComponent.createObject(shortCutLayer, {
            currentShape: target.currentShape,
            lineColor: target.lineColor,
            lineWidth: target.lineWidth,
            fillShape: !Qt.colorEqual(target.brushColor, "transparent") && Qt.colorEqual(target.brushColor, target.lineColor),
            image: imageButton.iconSource,
            imageItem: imageButton.iconItem,
            tint: main.sneakSelectedColor,
            buttons: replay,
            target: target,
            container: pieMenu
        })
        shortcut.moveTo(scenePoint)
        shortcut.dragStarted.connect(function () { pieMenu.draggingShortCut = true })
        shortcut.dragFinished.connect(function () {
            pieMenu.draggingShortCut = false
            pieMenu.shortCutOverRubbishBin = false
        })
        shortcut.toRubbishBin.connect(function () { pieMenu.shortCutOverRubbishBin = true })
        shortcut.fromRubbishBin.connect(function () { pieMenu.shortCutOverRubbishBin = false })
        shortcut.Component.destruction.connect(function () {
            pieMenu.shortCuts = pieMenu.shortCuts.filter(function (other) { return other !== shortcut })
        })
        shortCuts = shortCuts.concat([shortcut])
        shortcut.startDrag()
        return shortcut
    }

    onCheckedChanged: {
        if (!checked)
            closeSubMenus()
        TEST_MARKERS.mark("PieMenu.open", checked)
    }

    // The ring of tool buttons and, above it, their sub-menus.
    Item {
        id: ringLayer
        objectName: "ringLayer"
        anchors.centerIn: parent
        width: pieMenu.width * pieMenu.buttonsLayersFactor
        height: width
        visible: pieMenu.checked
        onWidthChanged: pieMenu.layoutButtons()
    }

    Item {
        id: subMenuLayer
        objectName: "subMenuLayer"
        anchors.centerIn: parent
        width: ringLayer.width
        height: ringLayer.height
        visible: pieMenu.checked
        z: 1
    }

    // Open: a bordered circle around the centre.
    Circle {
        id: innerCircle
        anchors.centerIn: parent
        diameter: pieMenu.width + pieMenu.borderMargin
        color: AppColors.centerButtonNormal
        border.width: 1
        border.color: pieMenu.borderColor
        visible: pieMenu.checked
    }

    DropShadow {
        anchors.fill: face
        source: face
        radius: Config.menuShadowRadius
        samples: Config.menuShadowSamples
        color: Config.menuShadowColor
        horizontalOffset: Config.menuShadowHorizontalOffset
        verticalOffset: Config.menuShadowVerticalOffset
        visible: !pieMenu.checked
    }

    // The centre: the chosen tool's icon on white when closed, on the expanded colour when open.
    Circle {
        id: face
        objectName: "face"
        anchors.centerIn: parent
        diameter: pieMenu.width
        color: pieMenu.checked ? pieMenu.colorExpanded : AppColors.centerButtonNormal
        border.width: pieMenu.checked ? 0 : 1
        border.color: pieMenu.borderColor

        Item {
            id: faceIcon
            objectName: "faceIcon"
            anchors.centerIn: parent
            width: parent.width * pieMenu.scaleIcon
            height: width
            readonly property var shownButton: pieMenu.selectedButton

            PieIcon {
                anchors.fill: parent
                visible: !!faceIcon.shownButton && !faceIcon.shownButton.iconItem
                source: faceIcon.shownButton ? faceIcon.shownButton.iconSource : ""
                tint: pieMenu.checked ? "white" : (faceIcon.shownButton ? faceIcon.shownButton.sneakSelectedColor : "#2c2c38")
            }

            Loader {
                anchors.fill: parent
                active: !!faceIcon.shownButton && !!faceIcon.shownButton.iconItem
                sourceComponent: faceIcon.shownButton ? faceIcon.shownButton.iconItem : null
                // The coloured icon items draw their outline white on the open menu's centre.
                onLoaded: {
                    if (item.iconColor !== undefined)
                        item.iconColor = Qt.binding(function () { return pieMenu.checked ? "white" : "#2c2c38" })
                }
            }
        }
    }

    // The menu's own area: a click opens or closes it; a drag moves and throws the toolbar.
    ThrowingArea {
        id: ownArea
        objectName: "menuArea"
        anchors.fill: face
        onClicked: pieMenu.checked = !pieMenu.checked
        onReleased: startAnimation()
    }

    Component.onCompleted: layoutButtons()
}
