import QtQuick 2.15

// Fades targetItem in (visible first) or out (invisible last) in 100 ms.
Item {
    id: fader

    property Item targetItem: null
    property int duration: 100

    signal shown()
    signal hidden()

    function show() {
        if (!targetItem)
            return
        fadeOut.stop()
        targetItem.opacity = 0
        targetItem.visible = true
        fadeIn.restart()
    }

    function hide() {
        if (!targetItem)
            return
        fadeIn.stop()
        fadeOut.restart()
    }

    NumberAnimation {
        id: fadeIn
        target: fader.targetItem
        property: "opacity"
        from: 0; to: 1
        duration: fader.duration
        onFinished: fader.shown()
    }

    NumberAnimation {
        id: fadeOut
        target: fader.targetItem
        property: "opacity"
        from: 1; to: 0
        duration: fader.duration
        onFinished: {
            if (fader.targetItem)
                fader.targetItem.visible = false
            fader.hidden()
        }
    }
}
