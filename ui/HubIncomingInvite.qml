import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings

// Another hub invites this hub into its workspace. Left unanswered, the invitation is refused
// as if reject had been pressed. The creator makes the calls and destroys the prompt.
Item {
    id: prompt

    property string hubName: ""
    property string hubId: ""
    property string workspaceId: ""
    property int timeout: 15000
    // The program's own timer type when it has one (tests run it on their own clock).
    property var timer: null

    readonly property var connectionManager: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null

    signal connectionAccepted()
    signal connectionRejected()

    function _answer(accept) {
        if (timer)
            timer.stop()
        if (accept)
            connectionAccepted()
        else
            connectionRejected()
    }

    anchors.fill: parent

    // Nothing behind the prompt, the whiteboard included, can be used while it is up.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel.accepted = true
    }
    MultiPointTouchArea { anchors.fill: parent; mouseEnabled: false }

    HubIncomingRequestBox {
        id: box
        objectName: "requestBox"
        anchors.centerIn: parent
        hubName: prompt.hubName
        hubId: prompt.hubId
        incomingRequestText: qsTr(Strings.TEXT_HAS_INVITED_YOU)
        onAccepted: prompt._answer(true)
        onRejected: prompt._answer(false)
    }

    function _onTimeout() {
        Logger.info("HubIncomingInvite", "no answer in time, refusing", prompt.hubId)
        _answer(false)
    }

    Component.onCompleted: {
        TEST_MARKERS.mark("HubIncomingInvite.shown", prompt.hubId)
        var body = "interval: " + timeout + "; repeat: false"
        try {
            timer = Qt.createQmlObject("import Canvas 1.0; MyTimer { " + body + " }", prompt, "InvitationTimer")
        } catch (error) {
            timer = Qt.createQmlObject("import QtQuick 2.15; Timer { " + body + " }", prompt, "InvitationTimer")
        }
        timer.triggered.connect(_onTimeout)
        timer.start()
    }

    // The inviting hub withdrew this invitation.
    Connections {
        target: prompt.connectionManager
        ignoreUnknownSignals: true
        function onInviteCanceled(hubName) {
            if (hubName !== prompt.hubName)
                return
            if (prompt.timer)
                prompt.timer.stop()
            prompt.destroy()
        }
    }
}
