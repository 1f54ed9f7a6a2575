import QtQuick 2.15
import Hub 1.0
import "qrc:/strings.js" as Strings

// The chooser's standard folders, in their order, each with the platform's location of it.
ListModel {
    id: model

    // The folder URL of a row (made when missing).
    function folderUrl(row) {
        return LocalFiles.folderUrl(get(row).folder)
    }

    Component.onCompleted: {
        var rows = [
            [Strings.SHORCUT_LIST_DESKTOP, LocalFiles.Desktop],
            [Strings.SHORCUT_LIST_DOCUMENTS, LocalFiles.Documents],
            [Strings.SHORCUT_LIST_HOME, LocalFiles.Home],
            [Strings.SHORCUT_LIST_DOWNLOADS, LocalFiles.Downloads],
            [Strings.SHORCUT_LIST_PICTURES, LocalFiles.Pictures],
            [Strings.SHORCUT_LIST_MUSIC, LocalFiles.Music],
            [Strings.SHORCUT_LIST_MOVIES, LocalFiles.Movies]
        ]
        for (var i = 0; i < rows.length; ++i)
            append({ name: rows[i][0], folder: rows[i][1] })
    }
}
