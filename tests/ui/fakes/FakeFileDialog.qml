import QtQuick 2.15

Item {
    property var nameFilters: ["*.*"]
    property string selectedNameFilter: ""
    property string okButtonText: "Save"
    property string rootFolderPath: "file:///tmp"
    property string defaultFileName: ""
    // The chosen file, as a test sets it before accepting.
    property url fileUrl: ""
    property real fileSize: 0

    signal accepted()
    signal rejected()

    function open() { callLog.record("fileDialog.open", [nameFilters.join(" "), String(rootFolderPath)]) }

    visible: false
}
