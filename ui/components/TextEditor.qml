import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import Moxel 1.0
import "qrc:/components/config.js" as Config
import "qrc:/components/colors.js" as Colors

// The editor laid over a text box or post-it note: a rich-text area with its formatting bar while
// it has the focus, resize handles, moving by touch or mouse, and the rubbish bin. Every edit goes
// to the canvas as it happens (text, position, size, lock) and, when the focus leaves, the item
// gets its final text and size. A post-it keeps its size and fits its font to the text; a text box
// grows with its text. The editor takes the focus through edit() alone, which marks the item as
// being edited first; once the item is being deleted, or the board lets go of it while it is
// edited (the canvas ends its editing), the editor calls the canvas no more.
Item {
    id: editor

    property var canvas: null
    property var shape: null
    property var container: null
    readonly property alias textArea: textArea
    readonly property alias textToolbar: textToolbar
    property alias textAreaFocus: textArea.focus
    readonly property bool postit: !!shape && shape.type === MoxelTypes.PostIt
    readonly property color textAreaBackgroundColor: shape && shape.backgroundColor !== undefined ? shape.backgroundColor : "transparent"
    readonly property color textAreaBorderColor: postit ? "yellow" : Colors.appBlue
    property real textAreaBorderWidth: 2
    property real margin: 20
    property bool completed: false
    property bool firstFocus: true
    property real oldWidth: 0
    property real oldHeight: 0
    property color oldBackgroundColor: "transparent"
    property point oldPosition: Qt.point(0, 0)
    property bool moved: false
    // The item is leaving the board, deleted here or let go by the board: nothing more of it is
    // stored or sent, the canvas is called no more, and the editor drops the item (shape null),
    // so that no binding reads an item in its destruction.
    property bool _deleting: false
    // The item holds a text too large to be shown: the editor shows nothing of it and must neither
    // store its empty area over it nor take the item for an empty one and delete it.
    property bool withheld: false
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property real contentHeightWithMargins: textArea.contentHeight + textArea.topPadding + textArea.bottomPadding

    function _takeOldValues() {
        oldWidth = shape.width
        oldHeight = shape.height
        oldBackgroundColor = textAreaBackgroundColor
        oldPosition = Qt.point(shape.x, shape.y)
    }

    // The item's text without the pictures and style sheets it may name: the text area would load
    // them, from the network or from any local file, and the text comes from other hubs too.
    function _shownText() {
        var text = shape.text()
        var shown = RichTextFilter.withoutResources(text)
        withheld = shown === "" && text !== ""
        return shown
    }

    function _showKeyboard() {
        if (canvasManager)
            canvasManager.showVirtualKeyboard()
    }

    function isEmpty() {
        return textArea.getText(0, textArea.length).trim().length === 0
    }

    // A post-it keeps its size: its font goes down while the text does not fit, or up while a
    // larger one still fits.
    function fitPostItFont(longer) {
        var size = textArea.font.pointSize
        if (longer || contentHeightWithMargins > shape.height) {
            while (contentHeightWithMargins >= shape.height && size > Config.minTextSizePostit)
                textArea.font.pointSize = --size
        } else {
            while (size < Config.maxTextSizePostit) {
                textArea.font.pointSize = ++size
                if (contentHeightWithMargins > shape.height) {
                    // One point too many: the text would no longer fit.
                    textArea.font.pointSize = --size
                    break
                }
            }
        }
        frame.height = shape.height
    }

    function _lengthChanged(longer) {
        if (postit) {
            fitPostItFont(longer)
        } else if (contentHeightWithMargins > shape.height) {
            shape.height = contentHeightWithMargins
            frame.height = shape.height
        }
    }

    // Takes the focus for writing. The item is marked as being edited first: the board keeps an
    // item being edited above its cache and moves it there at once, while the focus is still
    // elsewhere, since an item moved to another parent takes the focus from everything in it.
    function edit() {
        if (!shape || _deleting)
            return
        shape.editing = true
        textArea.forceActiveFocus()
        if (!textArea.activeFocus)
            shape.editing = false
    }

    function _focusGained() {
        // A press on the board while the editor is open only closes it.
        canvas.textEditorActive = true
        if (firstFocus && shape.createByUser)
            canvas.lock(shape)
        firstFocus = false
        _takeOldValues()
    }

    function _focusLost() {
        shape.editing = false
        canvas.textEditorActive = false
        if (withheld) {
            canvas.unlock(shape)
            return
        }
        if (isEmpty()) {
            canvas.unlock(shape)
            deleteItem()
            return
        }
        if (!moved)
            canvas.unlock(shape)
        var resized = false
        if (postit) {
            if (shape.width !== oldWidth || shape.height !== oldHeight)
                resized = true
        } else {
            var width = textArea.contentWidth + textArea.leftPadding + textArea.rightPadding
            var height = contentHeightWithMargins
            if (width !== frame.width || height !== frame.height) {
                shape.width = width
                shape.height = height
                frame.width = width
                frame.height = height
            }
            // Against the size the edit began with: the box grew with its text on the way.
            resized = shape.width !== oldWidth || shape.height !== oldHeight
        }
        var text = textArea.text
        if (resized)
            shape.resizeFinished(Qt.point(shape.x, shape.y), Qt.size(shape.width, shape.height), text)
        else if (!Qt.colorEqual(textAreaBackgroundColor, oldBackgroundColor))
            shape.resizeFinished(Qt.point(shape.x, shape.y), Qt.size(shape.width, shape.height), text, true)
        else
            shape.setText(text, true)
        textArea.deselect()
    }

    // The item leaves the board; the editor goes with it, but not from under its own handler, and
    // without storing an edit of an item that is gone.
    function deleteItem() {
        if (_deleting)
            return
        _deleting = true
        var item = shape
        var theCanvas = canvas
        editor.parent = null
        shape = null
        theCanvas.deleteItem(item, true)
        editor.destroy()
    }

    anchors.fill: parent

    ThrowableComponent {
        id: throwable
        canvas: editor.canvas
        shape: editor.shape
    }

    ResizableComponent {
        id: frame
        objectName: "frame"
        width: editor.shape ? editor.shape.width : 0
        height: editor.shape ? editor.shape.height : 0
        resizable: textArea.activeFocus
        rulersSize: 10
        rulersScale: textToolbar.scale
        roundedCorner: 5
        draggable: false

        onNewWidth: editor.shape.width = value
        onNewHeight: {
            editor.shape.height = value
            if (editor.postit)
                editor.fitPostItFont(false)
        }
        // A move of the frame moves the item.
        onXChanged: {
            if (x !== 0) {
                editor.shape.x += x
                x = 0
            }
        }
        onYChanged: {
            if (y !== 0) {
                editor.shape.y += y
                y = 0
            }
        }

        Flickable {
            id: flickable
            anchors.fill: parent
            interactive: textArea.activeFocus
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, textArea.implicitHeight)
            ScrollBar.vertical: ScrollBar {
                policy: textArea.activeFocus ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            TextArea.flickable: TextArea {
                id: textArea
                objectName: "textArea"
                textFormat: TextEdit.RichText
                readOnly: editor.withheld
                wrapMode: TextEdit.Wrap
                padding: editor.margin
                horizontalAlignment: editor.shape && editor.shape.alignment ? editor.shape.alignment & Qt.AlignHorizontal_Mask : Qt.AlignHCenter
                verticalAlignment: editor.postit ? TextEdit.AlignVCenter : TextEdit.AlignTop
                font.pointSize: editor.postit ? Config.defaultPostitTextSize : Config.defaultTextSize
                inputMethodHints: Qt.ImhNoPredictiveText
                selectByMouse: activeFocus
                activeFocusOnPress: false
                background: Rectangle {
                    color: textArea.activeFocus ? editor.textAreaBackgroundColor : "transparent"
                    border.width: textArea.activeFocus ? editor.textAreaBorderWidth * textToolbar.scale : 0
                    border.color: editor.textAreaBorderColor
                }

                property int previousLength: 0

                onSelectionStartChanged: if (editor.shape) editor.shape.selectionStart = selectionStart
                onSelectionEndChanged: if (editor.shape) editor.shape.selectionEnd = selectionEnd
                onCursorPositionChanged: if (editor.shape) editor.shape.cursorPosition = cursorPosition
                onTextChanged: {
                    // Nothing follows from a change once the item is going.
                    if (!editor || !editor.completed || editor._deleting)
                        return
                    // A change made while unfocused came from outside and is not sent again.
                    if (activeFocus)
                        editor.canvas.updateText(editor.shape, text)
                    if (length !== previousLength) {
                        var longer = length > previousLength
                        previousLength = length
                        editor._lengthChanged(longer)
                    } else if (editor.postit && editor.contentHeightWithMargins > editor.shape.height) {
                        editor.fitPostItFont(true)
                    }
                }
                onActiveFocusChanged: {
                    // Also while the editor is torn down, when there is nothing to finish.
                    if (!editor || !editor.completed || editor._deleting)
                        return
                    if (activeFocus)
                        editor._focusGained()
                    else
                        editor._focusLost()
                }
            }
        }

        // Moving the item while its text is not being edited.
        MouseArea {
            id: moveArea
            objectName: "moveArea"
            anchors.fill: parent
            enabled: {
                if (!editor.shape || !editor.canvas || textArea.activeFocus)
                    return false
                var tool = editor.canvas.currentShape
                var tools = [MoxelTypes.Selection, MoxelTypes.Cursor, MoxelTypes.Text, MoxelTypes.PostIt]
                var blocked = [MoxelTypes.Locked, MoxelTypes.Grouped, MoxelTypes.Persisting]
                return tools.indexOf(tool) >= 0 && blocked.indexOf(editor.shape.currentState) < 0
            }
            drag.target: editor.shape
            onPressed: {
                editor.moved = false
                editor.shape.currentState = MoxelTypes.Selected
                editor.canvas.lock(editor.shape)
                if (!editor.isEmpty())
                    editor.canvas.shapeClicked(editor.shape)
                editor._showKeyboard()
            }
            onClicked: editor.edit()
            onPositionChanged: {
                if (!drag.active)
                    return
                editor.moved = true
                throwable.overRubbishBin = editor.canvas.shapeOverRubbishBin(editor.shape, Qt.point(mouse.x, mouse.y))
                editor.canvas.updatePosition(editor.shape)
            }
            onReleased: {
                var shape = editor.shape
                if (editor.moved)
                    editor.canvas.unlock(shape)
                editor.canvas.endUpdatePosition(shape)
                shape.currentState = MoxelTypes.Drawed
                if (throwable.overRubbishBin) {
                    throwable.deleteShape = true
                    return
                }
                if (shape.x !== editor.oldPosition.x || shape.y !== editor.oldPosition.y) {
                    shape.dragFinished(Qt.point(shape.x, shape.y))
                    editor.oldPosition = Qt.point(shape.x, shape.y)
                }
                if (!editor.isEmpty())
                    editor.canvas.shapeReleased(shape)
            }
        }

        DropShadow {
            anchors.fill: textToolbar
            source: textToolbar
            visible: textToolbar.visible
            radius: 10
            samples: 16
            color: Qt.rgba(0, 0, 0, 0.3)
            transform: Scale { origin.x: 0; origin.y: textToolbar.height; xScale: textToolbar.scale; yScale: textToolbar.scale }
        }

        TextToolbar {
            id: textToolbar
            objectName: "textToolbar"
            editor: editor
            x: 0
            y: -height - Units.dp(20)
            visible: textArea.activeFocus
            scale: editor.container && editor.container.currentZoomFactor ? 1 / editor.container.currentZoomFactor : 1
        }
    }

    Connections {
        target: editor.shape
        ignoreUnknownSignals: true
        // A change from elsewhere: shown unless the user is editing.
        function onTextChanged() {
            if (!textArea.activeFocus) {
                textArea.text = editor._shownText()
                textArea.previousLength = textArea.length
            }
        }
        // The editing ended while the editor still has the focus: the board took the item off
        // (deleted elsewhere, or gone with the board), and it goes without a word from here.
        function onEditingChanged() {
            if (editor.shape.editing || !textArea.activeFocus || editor._deleting)
                return
            editor._deleting = true
            textArea.focus = false
            editor.shape = null
        }
    }

    Component.onDestruction: {
        if (textArea.activeFocus && !_deleting && canvas && shape)
            canvas.unlock(shape)
    }

    Component.onCompleted: {
        if (!shape)
            return
        shape.target = textArea
        textArea.text = _shownText()
        textArea.previousLength = textArea.length
        _takeOldValues()
        // Made with the focus: edited from the start, marked so before the first move between
        // the board's layers could take the focus (unheard until completed).
        var focused = textArea.focus
        if (focused)
            shape.editing = true
        completed = true
        if (focused) {
            textArea.forceActiveFocus()
            _focusGained()
            _showKeyboard()
        }
    }
}
