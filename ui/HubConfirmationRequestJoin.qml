import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Another hub asks to join the workspace open here. The creator makes the calls and destroys
// the prompt after either answer; a cancellation by that same hub closes it.
Item {
    id: prompt

    property string hubName: ""
    property string hubId: ""

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null

    signal connectionAccepted()
    signal connectionRejected()

    anchors.fill: parent

    Component.onCompleted: TEST_MARKERS.mark("HubConfirmationRequestJoin.shown", prompt.hubId)

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel.accepted = true
    }
    MultiPointTouchArea { anchors.fill: parent; mouseEnabled: false }

    HubIncomingRequestBox {
        objectName: "requestBox"
        anchors.centerIn: parent
        hubName: prompt.hubName
        hubId: prompt.hubId
        incomingRequestText: qsTr(Strings.TEXT_REQUESTING_JOIN)
        onAccepted: prompt.connectionAccepted()
        onRejected: prompt.connectionRejected()
    }

    // Only the hub that asked can withdraw its request; another hub's cancellation must not
    // take away the question this one is waiting on.
    Connections {
        target: prompt.connectionManager
        ignoreUnknownSignals: true
        function onJoinCanceled(hubId) {
            if (hubId !== prompt.hubId) {
                console.info("HubConfirmationRequestJoin: hub", hubId, "withdrew a join request; the prompt for hub",
                             prompt.hubId, "stays")
                return
            }
            prompt.destroy()
        }
    }
}
