import QtQuick 2.15
import QtQuick.Controls 2.15
import Hub 1.0
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-filedialog.js" as Config
import "qrc:/components/FileNames.js" as Names

// The program's own file chooser, in place of the platform's, wherever a file is opened or
// saved. It keeps the Qt file dialog's property names; its confirm text sets what it does:
// "Save" and "Download" save (a name row, and a question before a file is replaced), "Download
// now" exports a PDF into the chosen folder under the default name (with the same question),
// "Add" picks a document whose name the service takes, any other text picks a file.
Popup {
    id: dialog

    // Accepted for the Qt dialog's callers, and not used.
    property string title: ""
    property int modality: Qt.WindowModal
    property bool selectMultiple: false
    property bool selectExisting: true
    property bool sidebarVisible: true
    property string selectedNameFilter: ""

    property string okButtonText: qsTr(Strings.BUTTON_SAVE)
    property string rootFolderPath: "file:///tmp"
    property var nameFilters: ["*.*"]
    property string defaultFileName: ""

    property string fileName: ""
    property string filePath: rootFolderPath
    readonly property string fileUrl: Names.join(filePath, fileName)
    property real fileSize: 0

    readonly property bool stopOnParentFolder: typeof STOP_ON_PARENT_FOLDER !== "undefined" && !!STOP_ON_PARENT_FOLDER
    readonly property bool savesFile: okButtonText === qsTr(Strings.BUTTON_SAVE) || okButtonText === qsTr(Strings.BUTTON_DOWNLOAD)
    readonly property bool exportsIntoFolder: okButtonText === qsTr(Strings.BUTTON_EXPORT_PDF)
    readonly property bool addsDocument: okButtonText === qsTr(Strings.BUTTON_ADD)
    readonly property bool extensionWarning: Names.hasWrongExtension(nameField.text, nameFilters)
    readonly property bool canConfirm: nameField.text.trim().length > 0 && !extensionWarning
    readonly property alias fileList: fileList
    readonly property alias drives: drives
    readonly property alias message: message
    readonly property alias nameField: nameField
    property bool _accepted: false

    signal accepted(string fileName, string filePath, string fileUrl, real fileSize)
    signal rejected()

    function _reset() {
        nameField.text = defaultFileName
        fileName = defaultFileName.trim()
        filePath = rootFolderPath
        fileSize = 0
        message.visible = false
        message.acceptsOnOk = false
        fileList.resetView()
        _updateSides()
    }

    function _onFolder(newPath) {
        fileName = nameField.text.trim()
        filePath = newPath
        fileSize = 0
        _updateSides()
    }

    function _updateSides() {
        shortcuts.updateSelection(filePath)
        drives.currentFolder = filePath
    }

    // Whether saving under the current name would replace a file: the folder's listing or the
    // disk has it, also with the suffix the saving adds.
    function _wouldReplace() {
        var candidates = Names.savedAs(fileUrl, exportsIntoFolder)
        for (var i = 0; i < candidates.length; ++i) {
            if (fileList.fileExists(candidates[i]) || LocalFiles.fileExists(candidates[i]))
                return true
        }
        return false
    }

    // A message; with accepting true, its OK accepts the dialog.
    function _ask(text, withCancel, accepting) {
        message.messageText = text
        message.cancelButtonEnabled = withCancel
        message.acceptsOnOk = accepting
        message.visible = true
    }

    function confirm() {
        if (fileName.length === 0 || !canConfirm)
            return
        if ((savesFile || exportsIntoFolder) && _wouldReplace()) {
            _ask(qsTr(Strings.TEXT_FILE_EXIST), true, true)
            return
        }
        _checkAndAccept()
    }

    function _checkAndAccept() {
        if (addsDocument && typeof DOCUMENT_MODEL_LIST !== "undefined" && DOCUMENT_MODEL_LIST
                && !DOCUMENT_MODEL_LIST.checkFilenameLenght(fileName)) {
            _ask(qsTr(Strings.TEXT_CHARACTERS_EXCEEDS), false, false)
            return
        }
        if (!Names.isAcceptableName(fileName)) {
            _ask(qsTr(Strings.TEXT_PROBLEM_SAVING_FILE), false, false)
            return
        }
        _accept()
    }

    function _accept() {
        _accepted = true
        accepted(fileName, filePath, fileUrl, fileSize)
        close()
    }

    // Cancel, Escape and close() alike: rejected, unless the dialog was accepted.
    function cancel() {
        close()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        color: Config.fileDialog.overlayColor
        opacity: Config.fileDialog.overlayOpacity
    }

    onAboutToShow: {
        _accepted = false
        _reset()
    }
    onClosed: {
        shortcuts.path = ""
        drives.path = ""
        if (!_accepted)
            rejected()
    }

    contentItem: Item {
        Rectangle {
            id: box
            objectName: "fileDialogBox"
            width: dialog.width / 2
            height: dialog.height / 2
            x: (dialog.width - width) / 2
            y: (dialog.height - height) / 3
            radius: Units.dp(Config.fileDialog.radius)
            color: Config.fileDialog.backgroundColor

            Item {
                id: topBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Units.dp(Config.fileDialog.margin)
                height: Units.dp(Config.fileDialog.barHeight)

                Image {
                    id: backButton
                    objectName: "backButton"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.dp(Assets.ICON_LEFT.width)
                    height: Units.dp(Assets.ICON_LEFT.height)
                    sourceSize: Qt.size(width, height)
                    source: Assets.ICON_LEFT.asset
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -Units.dp(8)
                        onClicked: fileList.goUp()
                    }
                }
                Text {
                    objectName: "folderPath"
                    anchors.left: backButton.right
                    anchors.leftMargin: Units.dp(Config.fileDialog.spacing)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(dialog.filePath).replace(/^(file:\/\/\/|qrc:\/\/|http:\/\/)/, "")
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    color: Config.fileDialog.textColor
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(Config.fileDialog.pathFontSize)
                }
            }

            Column {
                id: sideColumn
                objectName: "sideColumn"
                anchors.left: parent.left
                anchors.top: topBar.bottom
                anchors.bottom: nameRow.top
                anchors.leftMargin: Units.dp(Config.fileDialog.margin)
                width: visible ? Units.dp(Config.fileDialog.sideWidth) : 0
                visible: !dialog.stopOnParentFolder

                DrivesListComponent {
                    id: drives
                    width: parent.width
                    height: box.height * Config.fileDialog.driveShare
                    onPathChanged: {
                        if (path !== "") {
                            fileList.goTo(path)
                            path = ""
                        }
                    }
                    onDriveOfFolderRemoved: {
                        console.info("UniversalFileDialog: the drive of the folder shown was removed; back to the root folder")
                        dialog._reset()
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Config.fileDialog.separatorColor
                }
                ShorcutListComponent {
                    id: shortcuts
                    width: parent.width
                    height: sideColumn.height - drives.height - 1
                    onPathChanged: {
                        if (path !== "") {
                            fileList.goTo(path)
                            path = ""
                        }
                    }
                }
            }

            FileListComponent {
                id: fileList
                anchors.left: sideColumn.right
                anchors.leftMargin: Units.dp(Config.fileDialog.spacing)
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(Config.fileDialog.margin)
                anchors.top: topBar.bottom
                anchors.bottom: nameRow.top
                rootFolderPath: dialog.rootFolderPath
                fileNameFilters: dialog.nameFilters
                stopOnRootFolder: dialog.stopOnParentFolder
                onPathChanged: dialog._onFolder(newPath)
                onFileSelected: {
                    dialog.fileName = fileName
                    dialog.fileSize = fileSize
                    nameField.text = fileName
                }
            }

            Item {
                id: nameRow
                objectName: "nameRow"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: bottomBar.top
                anchors.leftMargin: Units.dp(Config.fileDialog.margin)
                anchors.rightMargin: Units.dp(Config.fileDialog.margin)
                visible: dialog.savesFile
                height: visible ? Units.dp(Config.fileDialog.nameRowHeight) : 0

                Text {
                    id: nameLabel
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(Strings.LABEL_FILE_NAME) + ":"
                    textFormat: Text.PlainText
                    color: Config.fileDialog.textColor
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(Config.fileDialog.nameFontSize)
                }
                TextField {
                    id: nameField
                    objectName: "nameField"
                    anchors.left: nameLabel.right
                    anchors.leftMargin: Units.dp(Config.fileDialog.spacing)
                    anchors.right: warning.left
                    anchors.rightMargin: Units.dp(Config.fileDialog.spacing)
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(Config.fileDialog.nameFontSize)
                    selectByMouse: true
                    onTextChanged: dialog.fileName = text.trim()
                    onAccepted: dialog.confirm()
                }
                Text {
                    id: warning
                    objectName: "extensionWarning"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: dialog.extensionWarning
                    width: visible ? implicitWidth : 0
                    text: qsTr(Strings.LABEL_INCORRECT_EXTENSION)
                    textFormat: Text.PlainText
                    color: Config.fileDialog.warningColor
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(Config.fileDialog.nameFontSize)
                }
            }

            Row {
                id: bottomBar
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Units.dp(Config.fileDialog.margin)
                height: Units.dp(Config.fileDialog.buttonHeight)
                spacing: Units.dp(Config.fileDialog.spacing)

                HubButton {
                    id: confirmButton
                    objectName: "confirmButton"
                    width: Units.dp(Config.fileDialog.buttonWidth)
                    height: parent.height
                    textValue: dialog.okButtonText
                    enabled: dialog.canConfirm
                    disabledOpacityValue: Config.fileDialog.disabledOpacity
                    disabledBackgroundColor: Items.ButtonPrimary.enabledState.backgroundColor
                    disabledTextColor: Items.ButtonPrimary.enabledState.textColor
                    disabledBorderColor: Items.ButtonPrimary.enabledState.borderColor
                    onClicked: dialog.confirm()
                }
                HubButton {
                    objectName: "cancelButton"
                    width: Units.dp(Config.fileDialog.buttonWidth)
                    height: parent.height
                    textValue: qsTr(Strings.BUTTON_CANCEL)
                    backgroundColor: Items.ButtonSecondary.enabledState.backgroundColor
                    borderColor: Items.ButtonSecondary.enabledState.borderColor
                    textColor: Items.ButtonSecondary.enabledState.textColor
                    pressedBackgroundColor: Items.ButtonSecondary.pressedState.backgroundColor
                    pressedBorderColor: Items.ButtonSecondary.pressedState.borderColor
                    pressedTextColor: Items.ButtonSecondary.pressedState.textColor
                    onClicked: dialog.cancel()
                }
            }

            UniversalFileDialogMessage {
                id: message
                objectName: "fileDialogMessage"
                property bool acceptsOnOk: false
                cancelButtonEnabled: false
                onOkButtonClicked: {
                    var accepting = acceptsOnOk
                    acceptsOnOk = false
                    if (accepting)
                        dialog._accept()
                }
                onCancelButtonClicked: acceptsOnOk = false
            }
        }
    }
}
