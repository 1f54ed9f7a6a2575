pragma Singleton
import QtQuick 2.15

// Design pixels of the shared widgets. Every size is drawn for a 1920 x 1080 screen and scaled by
// the larger of the two ratios of the surface the interface fills, so that nothing is cut off on
// a screen of another shape. The main window reports its size here; until one does, the design
// size holds and a design pixel is one device pixel.
QtObject {
    readonly property real designWidth: 1920
    readonly property real designHeight: 1080

    property real surfaceWidth: designWidth
    property real surfaceHeight: designHeight

    readonly property real scale: scaleFor(surfaceWidth, surfaceHeight)

    function dp(value) {
        return value * scale
    }

    // The scale of a surface of that size.
    function scaleFor(width, height) {
        return Math.max(width / designWidth, height / designHeight)
    }
}
