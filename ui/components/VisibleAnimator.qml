import QtQuick 2.15

// Fades target in and out whenever stateVisible changes.
Item {
    id: animator

    property bool stateVisible: false
    property Item target: null
    property int duration: 350

    signal started()
    signal stopped()

    onStateVisibleChanged: {
        if (!target)
            return
        fade.stop()
        if (stateVisible) {
            target.opacity = 0
            target.visible = true
            fade.from = 0
            fade.to = 1
        } else {
            fade.from = 1
            fade.to = 0
        }
        fade.start()
    }

    OpacityAnimator {
        id: fade
        target: animator.target
        duration: animator.duration
        onStarted: animator.started()
        onFinished: {
            if (!animator.stateVisible && animator.target)
                animator.target.visible = false
            animator.stopped()
        }
    }
}
