import QtQuick 2.15

Item {
    signal cancelClicked()
    signal sendFeedbackClicked(string firstName, string lastName, string email, string comment, bool attachLogs)
    signal emailCheckFailed()
    signal minimunCharsOnCommentFailed()

    function loadSuccessScreen() { callLog.record("feedback.loadSuccessScreen") }

    anchors.fill: parent
    Component.onCompleted: callLog.record("feedback.created")
    Component.onDestruction: callLog.record("feedback.destroyed")
}
