import QtQuick 2.15
import QtGraphicalEffects 1.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/app_colors.js" as AppColors
import "qrc:/config.js" as Config

// A tool taken out of the pie menu: a round button anywhere on the board that chooses again the
// tool, colour, width and fill it was made with. Its border tells the width. It can be dragged, and
// dropped on the rubbish bin it fades out and is gone.
Item {
    id: shortcut

    property int currentShape: MoxelTypes.Pen
    property color lineColor: "black"
    property int lineWidth: Config.initialThickness
    property bool fillShape: false
    property url image: ""
    property Component imageItem: null
    property color tint: "#2c2c38"
    property var buttons: []
    property var target: null          // the canvas
    property var container: null       // the pie menu
    property bool selected: false
    readonly property bool overRubbishBin: Drag.target !== null

    signal dragStarted()
    signal dragFinished()
    signal toRubbishBin()
    signal fromRubbishBin()

    readonly property real borderWidth: {
        var medium = currentShape === MoxelTypes.Highlight ? Config.mediumHighlighterThickness : Config.mediumThickness
        if (lineWidth < medium)
            return 1
        return lineWidth === medium ? Units.dp(3) : Units.dp(5)
    }

    // The middle of the shortcut goes to the point of the scene.
    function moveTo(scenePoint) {
        if (!parent)
            return
        var p = parent.mapFromItem(null, scenePoint.x, scenePoint.y)
        x = p.x - width / 2
        y = p.y - height / 2
    }

    function startDrag() {
        Drag.active = true
        dragStarted()
    }

    // Let go: over the bin it is thrown away, elsewhere it stays.
    function dropped() {
        var thrown = overRubbishBin
        Drag.active = false
        dragFinished()
        if (thrown)
            throwable.deleteShape = true
    }

    // Chooses the shortcut's tool again: every recorded button takes its part, then the canvas gets
    // the shortcut's settings.
    function activate() {
        buttons.forEach(function (button) {
            if (button)
                button.shortCutClicked(shortcut)
        })
        if (container)
            container.selectShortCut(shortcut)
        if (target) {
            target.currentShape = currentShape
            target.lineColor = lineColor
            target.lineWidth = lineWidth
            target.brushColor = fillShape ? lineColor : "transparent"
        }
    }

    width: Units.dp(50)
    height: width
    // What the rubbish bin's drop area sees of a dragged shortcut.
    Drag.hotSpot.x: width / 2
    Drag.hotSpot.y: height / 2
    Drag.keys: ["shortcut"]
    visible: container ? container.visible : true
    z: 10

    onOverRubbishBinChanged: overRubbishBin ? toRubbishBin() : fromRubbishBin()

    DropShadow {
        id: shadow
        anchors.fill: face
        source: face
        radius: Config.menuShadowRadius
        samples: Config.menuShadowSamples
        color: Config.menuShadowColor
        horizontalOffset: Config.menuShadowHorizontalOffset
        verticalOffset: Config.menuShadowVerticalOffset
        opacity: Config.menuShadowInitialOpacity
        Component.onCompleted: opacity = Config.menuShadowFinalOpacity
        Behavior on opacity { NumberAnimation { duration: Config.menuShadowAnimationDelay } }
    }

    Circle {
        id: face
        objectName: "face"
        anchors.fill: parent
        diameter: shortcut.width
        color: shortcut.selected ? AppColors.pieButtonColorSelected : AppColors.pieButtonColorNormal
        border.width: shortcut.borderWidth
        border.color: shortcut.tint

        Item {
            anchors.centerIn: parent
            width: parent.width / 2
            height: width
            opacity: shortcut.selected ? 1 : 0.5

            PieIcon {
                anchors.fill: parent
                visible: shortcut.imageItem === null
                source: shortcut.image
                tint: shortcut.tint
            }

            Loader {
                anchors.fill: parent
                active: shortcut.imageItem !== null
                sourceComponent: shortcut.imageItem
            }
        }
    }

    MouseArea {
        objectName: "shortcutArea"
        anchors.fill: parent
        drag.target: shortcut
        drag.threshold: Units.dp(10)
        // The shortcut stays under the finger from the drag's start.
        drag.smoothed: false
        onClicked: shortcut.activate()
        drag.onActiveChanged: {
            if (drag.active)
                shortcut.startDrag()
            else
                shortcut.dropped()
        }
    }

    ThrowableComponent {
        id: throwable
        item: shortcut
    }
}
