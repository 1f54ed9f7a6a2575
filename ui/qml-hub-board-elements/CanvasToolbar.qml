import QtQuick 2.15
import QtQuick.Window 2.15
import Moxel 1.0
import "qrc:/components"
import "qrc:/config.js" as Config

// The board's toolbar: the pie menu of tools with their sub-menus, shortcuts taken out of it, and
// the dialogs of pictures, snapshots and desktop captures. Every choice is set on the canvas
// (target) at once.
//
// What the toolbar asks of its container (the board's screen), each part when it has it:
// startingFolder (where the file dialogs open), openCleanBoardDialog() (the board-clearing
// confirmation, which calls the canvas's clean()), showAlert(title, text), and its own size as the
// area the menu can be moved in. Dialogs and shortcuts go onto the container too.
Item {
    id: toolbar

    readonly property alias pieMenu: pieMenu
    readonly property real pieMenuSize: width / 4.5
    property var target: null
    property bool selectionStopped: true
    property Item container: parent
    property bool captureWindowAllow: typeof CAPTURE_WINDOW_ALLOW !== "undefined" && !!CAPTURE_WINDOW_ALLOW
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    property var openImageDialog: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.openImageDialog : null
    property var saveImageDialog: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.saveImageDialog : null
    readonly property bool toolsEnabled: !(canvasManager && canvasManager.locked) || selectionStopped

    readonly property alias eraserButton: eraserButton
    readonly property alias textButton: textButton
    readonly property alias shapeButton: shapeButton
    readonly property alias highlightButton: highlightButton
    readonly property alias penButton: penButton
    readonly property alias selectButton: selectButton
    readonly property alias cameraButton: cameraButton
    readonly property alias mediaButton: mediaButton
    readonly property alias attachImageButton: attachImageButton
    readonly property alias fileSizeDialog: fileSizeDialog
    readonly property alias imageUploadErrorDialog: imageUploadErrorDialog
    property var captureWindow: null

    // The button whose colours and widths are open for the selection, or null.
    property var _restyleButton: null
    // Which file dialog this toolbar waits on: "", "openImage" or "saveImage".
    property string _waitingFor: ""
    property var _hiddenWindow: null

    // ---------------------------------------------------------------- tools
    function defaultTool() {
        if (target)
            target.currentShape = selectButton.selectedTool
        pieMenu.checkButton(selectButton)
    }

    function previousTool() {
        var button = pieMenu.previousButton
        if (!button)
            return
        pieMenu.checkButton(button)
        if (!target)
            return
        target.currentShape = button.selectedTool
        if (button.currentColorButton)
            target.lineColor = button.selectedColor
        if (button.currentThicknessButton)
            target.lineWidth = button.selectedThickness
    }

    function toolButtonClicked(button) {
        if (_restyleButton) {
            var restyled = _restyleButton
            _endRestyle()
            if (restyled === button)
                return
        }
        if (_restylesSelection(button)) {
            _startRestyle(button)
            return
        }
        if (button === mediaButton) {
            pieMenu.checkButton(button)
            pieMenu.toggleSubMenu(button)
            return
        }
        if (button === cameraButton) {
            pieMenu.checkButton(button)
            pieMenu.closeSubMenus()
            if (target)
                target.lineWidth = Config.mediumThickness
            _openFileDialog(saveImageDialog, "saveImage")
            return
        }
        if (button === attachImageButton) {
            pieMenu.checkButton(button)
            pieMenu.closeSubMenus()
            _openFileDialog(openImageDialog, "openImage")
            return
        }
        if (target)
            button.applyToCanvas(target)
        pieMenu.checkButton(button)
        pieMenu.toggleSubMenu(button)
    }

    // ---------------------------------------------------------------- restyling a selection
    // A shape selected with the select tool keeps its selection while a button with colours is
    // chosen: the button's ring opens without its tool, and each colour, fill or width picked there
    // goes to the canvas, whose move tool gives it to the selected shape (and stores the change).
    function _restylesSelection(button) {
        return target !== null && target.hasSelected && !!button.currentColorButton
               && (target.currentShape === MoxelTypes.Selection || target.currentShape === MoxelTypes.Move)
    }

    function _startRestyle(button) {
        _restyleButton = button
        pieMenu.closeSubMenus()
        pieMenu.buttons.forEach(function (other) { other.checked = other === button })
        button.expanded = true
    }

    // The selection has gone, a tool has been picked in the ring, or the menu is left: a tool of
    // the ring is now the canvas's (the button becomes the chosen one, with its colour and width),
    // otherwise the select tool's button is the chosen one again.
    function _endRestyle() {
        var button = _restyleButton
        if (!button)
            return
        _restyleButton = null
        if (target && target.currentShape === button.selectedTool) {
            button.applyToCanvas(target)
            pieMenu.checkButton(button)
            return
        }
        button.expanded = false
        if (pieMenu.selectedButton)
            pieMenu.checkButton(pieMenu.selectedButton)
    }

    function _subAction(action, button) {
        if (action === "cleanBoard") {
            if (container && typeof container.openCleanBoardDialog === "function")
                container.openCleanBoardDialog()
            previousTool()
            pieMenu.closeSubMenus()
        } else if (action === "attachImage") {
            _openFileDialog(openImageDialog, "openImage")
        } else if (action === "captureDesktop") {
            openCaptureWindow()
        }
    }

    // ---------------------------------------------------------------- pictures and snapshots
    function _openFileDialog(dialog, purpose) {
        // The main window makes its file choosers on their first use.
        if (!dialog && typeof mainWindow !== "undefined" && mainWindow && mainWindow.makeFileDialog)
            dialog = mainWindow.makeFileDialog(purpose)
        if (!dialog) {
            console.warn("CanvasToolbar: no file dialog for", purpose)
            defaultTool()
            return
        }
        if (container && container.startingFolder)
            dialog.rootFolderPath = container.startingFolder
        _waitingFor = purpose
        dialog.open()
    }

    function isImageFile(fileUrl) {
        var name = String(fileUrl).toLowerCase()
        return Config.imageFileExtensions.some(function (extension) {
            return name.length > extension.length && name.slice(-extension.length) === extension
        })
    }

    // A file chosen in the open-image dialog: a picture within the size limit or any other file
    // (an office document) goes onto the middle of the board's visible area.
    function placeFile(fileUrl, fileSize) {
        if (target) {
            var area = target.visibleAreaSize
            var position = Qt.point(area.width / 2, area.height / 2)
            if (!isImageFile(fileUrl))
                target.addOfficeDocument(fileUrl, position, true)
            else if (fileSize > Config.maxImageFileSize)
                fileSizeDialog.show()
            else
                target.addImage(fileUrl, position, true)
        }
        defaultTool()
    }

    function _showAlert(title, text) {
        if (container && typeof container.showAlert === "function")
            container.showAlert(title, text)
        else
            console.warn("CanvasToolbar:", title, text)
    }

    // ---------------------------------------------------------------- desktop capture
    // The board gets out of the way while the user prepares the desktop: on X11 the window is hidden
    // (a window made transparent would still be captured there), elsewhere it is made transparent.
    function openCaptureWindow() {
        pieMenu.closeSubMenus()
        if (captureWindow)
            return
        captureWindow = captureWindowComponent.createObject(toolbar)
        var window = toolbar.Window.window
        if (window) {
            if (Qt.platform.pluginName === "xcb") {
                _hiddenWindow = window
                window.visible = false
            } else {
                window.opacity = 0
            }
        }
        captureWindow.show()
        captureWindow.requestActivate()
    }

    function _captureEnded() {
        var window = _hiddenWindow ? _hiddenWindow : toolbar.Window.window
        if (window) {
            window.opacity = 1
            if (_hiddenWindow)
                window.visible = true
        }
        _hiddenWindow = null
        if (captureWindow) {
            var done = captureWindow
            captureWindow = null
            done.destroy()
        }
        defaultTool()
    }

    width: Units.dp(Config.pieMenuWidth)
    height: width

    // ---------------------------------------------------------------- the menu
    PieMenu {
        id: pieMenu
        objectName: "pieMenu"
        anchors.centerIn: parent
        width: toolbar.pieMenuSize
        height: width
        toolbar: toolbar
        target: toolbar.target
        shortCutLayer: toolbar.container
        shortCutComponent: shortCutFactory
        buttons: [eraserButton, textButton, shapeButton, highlightButton, penButton, selectButton, cameraButton,
                  mediaButton, attachImageButton]

        ownArea.drag.target: toolbar
        ownArea.drag.minimumX: checked ? 0 : -(toolbar.width - width) / 2
        ownArea.drag.maximumX: toolbar.container ? toolbar.container.width - (checked ? toolbar.width : (toolbar.width + width) / 2) : 0
        ownArea.drag.minimumY: checked ? 0 : -(toolbar.height - height) / 2
        ownArea.drag.maximumY: toolbar.container ? toolbar.container.height - (checked ? toolbar.height : (toolbar.height + height) / 2) : 0

        onSubActionTriggered: toolbar._subAction(action, button)
        onSelectedToolChanged: toolbar.forceActiveFocus()
    }

    EraserButton { id: eraserButton; enabled: toolbar.toolsEnabled; onClicked: toolbar.toolButtonClicked(eraserButton) }
    TextButton { id: textButton; enabled: toolbar.toolsEnabled; onClicked: toolbar.toolButtonClicked(textButton) }
    ShapeButton { id: shapeButton; enabled: toolbar.toolsEnabled; onClicked: toolbar.toolButtonClicked(shapeButton) }
    HighlightButton { id: highlightButton; enabled: toolbar.toolsEnabled; onClicked: toolbar.toolButtonClicked(highlightButton) }
    PenButton { id: penButton; enabled: toolbar.toolsEnabled; onClicked: toolbar.toolButtonClicked(penButton) }
    SelectButton { id: selectButton; enabled: toolbar.toolsEnabled; onClicked: toolbar.toolButtonClicked(selectButton) }
    CameraButton { id: cameraButton; enabled: toolbar.toolsEnabled; onClicked: toolbar.toolButtonClicked(cameraButton) }
    MediaButton {
        id: mediaButton
        shown: toolbar.captureWindowAllow
        enabled: toolbar.toolsEnabled
        onClicked: toolbar.toolButtonClicked(mediaButton)
    }
    PieButton {
        id: attachImageButton
        objectName: "attachImageButton"
        shown: !toolbar.captureWindowAllow
        enabled: toolbar.toolsEnabled
        hasShortcut: false
        iconSource: Config.toolbarIcons.attachImage.asset
        onClicked: toolbar.toolButtonClicked(attachImageButton)
    }

    // ---------------------------------------------------------------- reactions
    Connections {
        target: toolbar.openImageDialog
        ignoreUnknownSignals: true
        function onAccepted() {
            if (toolbar._waitingFor !== "openImage")
                return
            toolbar._waitingFor = ""
            toolbar.placeFile(toolbar.openImageDialog.fileUrl, toolbar.openImageDialog.fileSize)
        }
        function onRejected() {
            if (toolbar._waitingFor !== "openImage")
                return
            toolbar._waitingFor = ""
            toolbar.defaultTool()
        }
    }

    Connections {
        target: toolbar.saveImageDialog
        ignoreUnknownSignals: true
        function onAccepted() {
            if (toolbar._waitingFor !== "saveImage")
                return
            toolbar._waitingFor = ""
            if (toolbar.target)
                toolbar.target.saveSnapshot(toolbar.saveImageDialog.fileUrl)
            toolbar.defaultTool()
        }
        function onRejected() {
            if (toolbar._waitingFor !== "saveImage")
                return
            toolbar._waitingFor = ""
            toolbar.defaultTool()
        }
    }

    Connections {
        target: toolbar.target
        ignoreUnknownSignals: true
        function onScreenCaptured(filePath, done) {
            if (!done)
                toolbar._showAlert(qsTr(Config.snapshotErrorTitle), qsTr(Config.snapshotErrorText))
        }
        function onCaptureFinished() { toolbar._captureEnded() }
    }

    Connections {
        target: toolbar.canvasManager
        ignoreUnknownSignals: true
        function onUploadImageFailed() { imageUploadErrorDialog.show() }
    }

    Connections {
        target: toolbar._restyleButton ? toolbar.target : null
        ignoreUnknownSignals: true
        function onHasSelectedChanged() {
            if (!toolbar.target.hasSelected)
                toolbar._endRestyle()
        }
        function onCurrentShapeChanged() { toolbar._endRestyle() }
    }

    Connections {
        target: toolbar._restyleButton ? pieMenu : null
        function onCheckedChanged() {
            if (!pieMenu.checked)
                toolbar._endRestyle()
        }
    }

    FileSizeDialog {
        id: fileSizeDialog
        parent: toolbar.container ? toolbar.container : toolbar
        onChooseButtonPressed: {
            hide()
            toolbar._openFileDialog(toolbar.openImageDialog, "openImage")
        }
        onCancelButtonPressed: hide()
    }

    ImageUploadErrorDialog {
        id: imageUploadErrorDialog
        parent: toolbar.container ? toolbar.container : toolbar
    }

    Component {
        id: shortCutFactory
        ShortCutTool {}
    }

    Component {
        id: captureWindowComponent
        CaptureDesktopWindow {
            id: window
            onCaptureClicked: {
                if (toolbar.target)
                    toolbar.target.attachDesktopScreenshot()
            }
            // Closed without a capture: the capture is over, as the canvas says after one.
            onClosing: {
                if (!window.captureRequested && toolbar.target)
                    toolbar.target.captureFinished()
            }
        }
    }

    Component.onCompleted: {
        if (target)
            target.currentShape = penButton.selectedTool
        pieMenu.checkButton(penButton)
    }
}
