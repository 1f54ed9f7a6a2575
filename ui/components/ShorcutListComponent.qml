import QtQuick 2.15
import "qrc:/components/FileNames.js" as Names

// The standard folders of the file chooser; a press goes into one. The Pictures row is current
// until the chooser says where it is.
Item {
    id: shortcuts

    // The folder the user picked, empty when none.
    property string path: ""
    readonly property alias model: folders
    property int currentIndex: 4

    // The row whose folder holds folder (the deepest one), else none.
    function updateSelection(folder) {
        var found = -1
        var foundLength = -1
        for (var i = 0; i < folders.count; ++i) {
            var location = String(folders.folderUrl(i))
            if (Names.isInside(folder, location) && location.length > foundLength) {
                found = i
                foundLength = location.length
            }
        }
        currentIndex = found
    }

    ShorcutListModel {
        id: folders
    }

    ListView {
        id: view
        objectName: "shortcutsView"
        anchors.fill: parent
        clip: true
        model: folders
        boundsBehavior: Flickable.StopAtBounds
        delegate: ShorcutListCell {
            objectName: "shortcutRow"
            width: view.width
            name: model.name
            current: index === shortcuts.currentIndex
            onPressed: shortcuts.path = String(folders.folderUrl(index))
        }
    }
}
