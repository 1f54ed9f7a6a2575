import QtQuick 2.15
import "qrc:/components/FileNames.js" as Names

// The drives of the file chooser (DRIVES_MODEL: their mount points), read again whenever the
// list shows and, while it shows, whenever a drive comes or goes (DEVICE_WATCHER). A press goes
// into the drive.
Item {
    id: drives

    readonly property var drivesModel: typeof DRIVES_MODEL !== "undefined" ? DRIVES_MODEL : null
    readonly property var deviceWatcher: typeof DEVICE_WATCHER !== "undefined" ? DEVICE_WATCHER : null
    // The folder the user picked, empty when none.
    property string path: ""
    // The chooser's current folder, to show its drive as current.
    property string currentFolder: ""
    // The drives as last read.
    property var names: []
    readonly property int currentIndex: _driveIndex(names, currentFolder)

    // The drives of the list before a change and after it, when the change took away the drive
    // that the folder lay on.
    signal driveOfFolderRemoved()

    function urlOf(name) {
        return Names.fileUrl(name)
    }

    // The drive holding folder: the longest mount point that contains it; -1 for none.
    function _driveIndex(list, folder) {
        var found = -1
        for (var i = 0; i < list.length; ++i) {
            if (Names.isInside(folder, urlOf(list[i])) && (found < 0 || list[i].length > list[found].length))
                found = i
        }
        return found
    }

    function _read() {
        if (!drivesModel)
            return
        var before = names
        // A copy: a list read from a property would follow the property's later values.
        var read = drivesModel.model
        var after = []
        for (var i = 0; i < read.length; ++i)
            after.push(String(read[i]))
        var held = _driveIndex(before, currentFolder)
        names = after
        if (held >= 0 && after.indexOf(before[held]) < 0)
            driveOfFolderRemoved()
    }

    function reload() {
        if (drivesModel)
            drivesModel.reload()
    }

    onVisibleChanged: {
        if (visible)
            reload()
    }
    Component.onCompleted: _read()

    Connections {
        target: drives.drivesModel
        ignoreUnknownSignals: true
        function onModelChanged() { drives._read() }
    }

    Connections {
        target: drives.visible ? drives.deviceWatcher : null
        ignoreUnknownSignals: true
        function onDeviceAdded(dev) { drives.reload() }
        function onDeviceRemoved(dev) { drives.reload() }
    }

    ListView {
        id: view
        objectName: "drivesView"
        anchors.fill: parent
        clip: true
        model: drives.names
        boundsBehavior: Flickable.StopAtBounds
        delegate: DriveListCell {
            objectName: "driveRow"
            width: view.width
            name: modelData
            current: index === drives.currentIndex
            onPressed: drives.path = drives.urlOf(modelData)
        }
    }
}
