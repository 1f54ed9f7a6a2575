import QtQuick 2.15

Item {
    id: form

    signal cancelClicked()
    signal sendFeedbackClicked(string firstName, string lastName, string email, string comment, bool attachLogs)
    signal emailCheckFailed()
    signal minimunCharsOnCommentFailed()

    function loadSuccessScreen() { callLog.record("feedback.loadSuccessScreen") }

    anchors.fill: parent
    Component.onCompleted: {
        callLog.record("feedback.created")
        // The form records itself on the window, as the real one does.
        try {
            mainWindow.feedbackWindow = form
            callLog.record("feedback.registered")
        } catch (error) {
            callLog.record("feedback.notRegistered", [String(error)])
        }
    }
    Component.onDestruction: callLog.record("feedback.destroyed")
}
