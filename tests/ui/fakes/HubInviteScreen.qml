import QtQuick 2.15

Item {
    signal inviteButtonClicked(string hubId)
    signal cancelClicked()
    signal backButtonClicked()
    signal whiteboardClosed()

    function show() { callLog.record("invite.show") }

    anchors.fill: parent
    Component.onCompleted: callLog.record("invite.created")
    Component.onDestruction: callLog.record("invite.destroyed")
}
