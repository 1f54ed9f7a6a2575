import QtQuick 2.15

Item {
    property bool loaded: false

    signal backButtonClicked()
    signal updateButtonClicked()

    function loadManageScreenComponent() {
        callLog.record("manage.loadManageScreenComponent")
        loaded = true
    }
    function getState() { return 0 }

    anchors.fill: parent
}
