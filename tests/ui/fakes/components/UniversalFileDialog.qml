import QtQuick 2.15

Item {
    property var nameFilters: ["*.*"]
    property string selectedNameFilter: ""
    property string okButtonText: "Save"
    property string rootFolderPath: "file:///tmp"
    property string defaultFileName: ""

    signal accepted()
    signal rejected()

    function open() { callLog.record("fileDialog.open") }

    visible: false
}
