.pragma library

// Settings of the gesture components and the overlays of the board's items: pinch limits, frame
// colours, the text editor and the busy overlays.

// Pinch limits: the scaled width and height stay below the maxima, and the width or the height
// above its minimum.
var maxWidthShape = 2560
var maxHeightShape = 1440
var minWidthShape = 180
var minHeightShape = 120

// Frame of an item, by its state.
var selectionColor = "green"
var fullScaledColor = "red"
var groupedColor = "gray"
var selectionColorNone = "transparent"
var lockedColor = "#2970db"
var disabledColor = "gray"
var selectionWidth = 3

// The text editor.
var defaultTextToolbarWidth = 550
var minTextSizePostit = 8
var maxTextSizePostit = 240
var defaultPostitTextSize = 48
var defaultTextSize = 18
var defaultTextSizeModel = Object.freeze([8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 80])

// The busy overlays of pictures and documents.
var textFont = "Verdana"
var pixelSize = 18
var persistAnimationTextColor = "white"
var persistAnimationColor = "black"
var persistAnimationText = "Attaching..."
var persistAnimationOpacity = 0.7
