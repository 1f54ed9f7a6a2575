import QtQuick 2.15
import "qrc:/components"

// A stand-in for the board's screen that holds the toolbar: its starting folder, the clean-board
// confirmation and the alert, recorded as "container.<operation>"; the alert is also shown, so that
// pictures of the screen have it.
Item {
    id: container

    property string startingFolder: "file:///srv/pictures"

    function openCleanBoardDialog() { callLog.record("container.openCleanBoardDialog") }

    function showAlert(title, text) {
        callLog.record("container.showAlert", [title, text])
        alert.titleText = title
        alert.text = text
        alert.open()
    }

    readonly property alias alert: alert

    HubAlertDialog {
        id: alert
    }
}
