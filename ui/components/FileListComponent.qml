import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.folderlistmodel 2.12
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-filedialog.js" as Config
import "qrc:/components/FileNames.js" as Names

// The contents of the file chooser's current folder: folders first, then the files its filters
// take (without regard to case), readable entries only. The folder is read on the model's own
// thread, so a large folder does not hold up the screen.
Item {
    id: list

    property string rootFolderPath: "file:///tmp"
    property var fileNameFilters: ["*.*"]
    property bool stopOnRootFolder: false
    readonly property alias folder: folderModel.folder
    readonly property alias model: folderModel
    readonly property alias view: view
    // The row of the picked file, -1 when none.
    property int pickedRow: -1
    // The folder whose listing the list shows, once it has been read; "" while it is read.
    property string listedFolder: ""

    signal pathChanged(string newPath)
    signal fileSelected(string fileName, string filePath, string fileUrl, real fileSize)

    // One folder up, unless this is the root folder and the chooser stops there, or there is none.
    function goUp() {
        if (stopOnRootFolder && _sameFolder(folderModel.folder, rootFolderPath))
            return
        var parentFolder = String(folderModel.parentFolder)
        if (parentFolder === "")
            return
        _goTo(parentFolder)
        pathChanged(String(folderModel.folder))
    }

    // Whether the current folder's listing holds url.
    function fileExists(url) {
        return folderModel.indexOf(url) >= 0
    }

    // Back to the root folder, read afresh.
    function resetView() {
        folderModel.folder = ""
        _goTo(rootFolderPath)
    }

    function goTo(url) {
        _goTo(url)
        pathChanged(String(folderModel.folder))
    }

    function _goTo(url) {
        pickedRow = -1
        if (String(folderModel.folder) === String(url))
            return
        listedFolder = ""
        folderModel.folder = url
    }

    function _sameFolder(a, b) {
        var left = Names.localPath(a).replace(/\/+$/, "")
        var right = Names.localPath(b).replace(/\/+$/, "")
        return left === right
    }

    onVisibleChanged: pickedRow = -1
    Component.onCompleted: _goTo(rootFolderPath)

    FolderListModel {
        id: folderModel
        // Starts in the root folder: the model's own start, the process's working folder, would be
        // read for nothing, and its late answer taken for the root folder's.
        folder: list.rootFolderPath
        rootFolder: list.rootFolderPath
        nameFilters: list.fileNameFilters
        showDirsFirst: true
        showDirs: true
        showDotAndDotDot: false
        showHidden: false
        showOnlyReadable: true
        caseSensitive: false
        sortField: FolderListModel.Name
        // The folder is read on another thread; its status tells when the listing is there.
        onStatusChanged: {
            if (status === FolderListModel.Ready)
                list.listedFolder = String(folder)
        }
    }

    ListView {
        id: view
        objectName: "fileListView"
        anchors.fill: parent
        clip: true
        model: folderModel
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: view.contentHeight > view.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

        delegate: Rectangle {
            id: row
            objectName: "fileRow"
            width: view.width
            height: Units.dp(Config.fileList.rowHeight)
            color: !fileIsDir && index === list.pickedRow ? Config.fileList.pickedColor : "transparent"
            readonly property string name: fileName

            Image {
                id: icon
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(Config.fileList.spacing)
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(Config.fileList.iconSize)
                height: width
                sourceSize: Qt.size(width, height)
                source: fileIsDir ? Assets.ICON_FOLDER.asset : Assets.ICON_FILE.asset
            }
            Text {
                anchors.left: icon.right
                anchors.leftMargin: Units.dp(Config.fileList.spacing)
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: fileName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Config.fileList.textColor
                font.family: "Montserrat"
                font.pixelSize: Units.dp(Config.fileList.fontSize)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (fileIsDir) {
                        list.goTo(fileURL)
                    } else {
                        list.pickedRow = index
                        list.fileSelected(fileName, String(folderModel.folder), String(fileURL), fileSize)
                    }
                }
            }
        }
    }

    Text {
        objectName: "emptyFolder"
        anchors.centerIn: parent
        visible: list.listedFolder !== "" && folderModel.count === 0
        text: qsTr(Strings.LABEL_EMPTY_FOLDER)
        textFormat: Text.PlainText
        color: Config.fileList.emptyColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.fileList.fontSize)
    }
}
