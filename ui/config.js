.pragma library

// Settings of the board's controls: the toolbar and its menus, line widths, zoom bounds, the
// rubbish bin, shadows, the capture window and the toolbar's dialogs. Sizes are design pixels,
// line widths are canvas pixels, times are milliseconds.

// Pen and shape line widths.
var minThickness = 2
var mediumThickness = 6
var maxThickness = 18
var initialThickness = mediumThickness

// Highlighter widths. The thick highlighter is one value wherever it is named, so that choosing it
// and coming back to the highlighter later draw alike.
var minHighlighterThickness = 4
var mediumHighlighterThickness = 10
var maxHighlighterThickness = 25
var initialHighlighterThickness = maxHighlighterThickness

// Side of the toolbar item; its round menu button is a 4.5th of it.
var pieMenuWidth = 350
// Fade of the toolbar.
var animationDelay = 200

// Zoom bounds.
var whiteboardSizeFactor = 2
var initCanvasScaleFactor = 1

// The rubbish bin.
var rubbishBinWidth = 50
var rubbishBinHeigth = 50
var rubbishBinRightMargin = 50
var rubbishBinBottomMargin = 50
var rubbishBinOpenScale = 1.3
var rubbishBinStates = Object.freeze({ hidden: "hidden", showed: "showed", open: "open" })
var rubbishBinImage = Object.freeze({ asset: "qrc:/assets/bt-rubbish-bin.svg", width: 50, height: 50 })
var rubbishBinHoverImage = Object.freeze({ asset: "qrc:/assets/bt-rubbish-bin-open.svg", width: 50, height: 50 })

// Shadow of the shortcuts and the toolbar.
var menuShadowRadius = 6
var menuShadowSamples = 16
var menuShadowColor = "#33000000"
var menuShadowInitialOpacity = 0
var menuShadowFinalOpacity = 1
var menuShadowAnimationDelay = 200
var menuShadowHorizontalOffset = 0
var menuShadowVerticalOffset = 1

// Icons of the toolbar that the shared asset table does not hold.
var toolbarIcons = Object.freeze({
    camera: Object.freeze({ asset: "qrc:/assets/ic-camera.svg", width: 24, height: 24 }),
    attachImage: Object.freeze({ asset: "qrc:/assets/ic-attach-image-small.svg", width: 24, height: 24 }),
    fillShape: Object.freeze({ asset: "qrc:/assets/ic-fill-shape.svg", width: 24, height: 24 })
})

// The capture window.
var CaptureDesktopWindowsSize = Object.freeze({ width: 400, height: 100 })
var CaptureDesktopWindowsTittle = "Capture Desktop"
var CaptureDesktopWindowsText = "When ready click ‘capture desktop'<br> to grab your entire desktop"
var CaptureDesktopWindowsButtonText = "CAPTURE DESKTOP"

// Dialog boxes of the board.
var SaveCurrentCanvasDialogFeatures = Object.freeze({ radius: 8, borderWidth: 1, borderColor: "#d7d7d7" })
var SaveCurrentCanvasTitleFeatures = Object.freeze({ fontSize: 16, letterSpacing: 0.5, color: "#a0a0a8" })
var SaveCurrentCanvasPrimaryButtonFeatures = Object.freeze({ width: 184, height: 48, rightMargin: 25, bottomMargin: 24 })

// Largest picture that can be placed on a board, in bytes (25 MiB).
var maxImageFileSize = 26214400
// Files placed as pictures; every other file is placed as an office document.
var imageFileExtensions = Object.freeze([".jpg", ".png", ".jpeg", ".bmp", ".gif", ".tiff"])

// Texts of the toolbar's dialogs.
var fileSizeDialogText = "Sorry, this image exceeds the maximum file size of 25MB.\nPlease choose another image."
var imageUploadErrorText = "Image upload has timed out.\nMake sure you are connected to the network and try again."
var snapshotErrorTitle = "Error!"
var snapshotErrorText = "There's been a problem saving the file.\r\nPlease check the file name and folder permissions."
