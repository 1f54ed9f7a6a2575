import QtQuick 2.15

Item {
    property bool loaded: false

    signal openWorkspace(string uuid)

    function loadWorkspacesScreenComponent() {
        callLog.record("workspaces.loadWorkspacesScreenComponent")
        loaded = true
    }
    function destroyWSSScreen() {
        callLog.record("workspaces.destroyWSSScreen")
        loaded = false
    }

    anchors.fill: parent
}
