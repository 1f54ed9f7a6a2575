import QtQuick 2.15

// The rubbish-bin fade of a board item or of any other item that can be thrown away: it fades while
// it hovers over the bin and, once dropped there, fades out and is deleted. A board item (canvas and
// shape) is deleted through the canvas, so that the deletion reaches the other hubs; any other item
// is destroyed.
Item {
    id: throwable

    property var canvas: null
    property var shape: null
    property var item: null
    property var object: shape ? shape : item
    property bool overRubbishBin: false
    property bool deleteShape: false

    function _throwAway() {
        var thrown = object
        object = null
        if (!thrown) {
            deleteShape = false
            return
        }
        // Leaving the states may give the object its opacity back; it stays out of sight.
        thrown.opacity = 0
        if (canvas && shape) {
            canvas.deleteItem(thrown)
        } else {
            thrown.parent = null
            thrown.destroy()
        }
        deleteShape = false
    }

    states: [
        State {
            name: "overRubbishBin"
            when: throwable.object !== null && throwable.overRubbishBin && !throwable.deleteShape
            PropertyChanges { target: throwable.object; opacity: 0.2 }
        },
        State {
            name: "deletingShape"
            when: throwable.object !== null && throwable.deleteShape
            // Nothing is given back when the state ends: the object is gone by then.
            PropertyChanges { target: throwable.object; opacity: 0; restoreEntryValues: false }
        }
    ]

    transitions: [
        Transition {
            from: ""
            to: "overRubbishBin"
            NumberAnimation { property: "opacity"; duration: 200; easing.type: Easing.Linear }
        },
        Transition {
            from: "overRubbishBin"
            to: ""
            NumberAnimation { property: "opacity"; duration: 200; easing.type: Easing.Linear }
        },
        Transition {
            to: "deletingShape"
            SequentialAnimation {
                NumberAnimation { property: "opacity"; duration: 100; easing.type: Easing.Linear }
                ScriptAction { script: throwable._throwAway() }
            }
        }
    ]
}
