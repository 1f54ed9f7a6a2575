import QtQuick 2.15

// A mouse area that drags its target and, when let go, throws it on: startAnimation() sends the
// target on by the distance it moved in the last 200 ms, within the drag limits.
MouseArea {
    id: area

    // The target's place at the last sample, taken every 200 ms while pressed.
    property point _sample: Qt.point(0, 0)

    function _clamp(value, minimum, maximum) {
        return Math.max(minimum, Math.min(maximum, value))
    }

    function _takeSample() {
        if (drag.target)
            _sample = Qt.point(drag.target.x, drag.target.y)
    }

    function startAnimation() {
        var target = drag.target
        if (!target)
            return
        throwX.to = _clamp(2 * target.x - _sample.x, drag.minimumX, drag.maximumX)
        throwY.to = _clamp(2 * target.y - _sample.y, drag.minimumY, drag.maximumY)
        throwAnimation.restart()
    }

    onPressed: {
        throwAnimation.stop()
        _takeSample()
    }

    Timer {
        interval: 200
        repeat: true
        running: area.pressed && area.drag.target !== null
        onTriggered: area._takeSample()
    }

    ParallelAnimation {
        id: throwAnimation
        NumberAnimation { id: throwX; target: area.drag.target; property: "x"; duration: 200; easing.type: Easing.OutSine }
        NumberAnimation { id: throwY; target: area.drag.target; property: "y"; duration: 200; easing.type: Easing.OutSine }
    }
}
