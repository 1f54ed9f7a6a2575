.pragma library

// Colours of the board's controls: the tool colours, the highlighter colours and the pie menu.

var appBlue = "#2970db"

// Pen and shape colours.
var black = "black"
var red = "#ce0002"
var orange = "#e85b01"
var yellow = "#ffe401"
var green = "#7ed321"
var lime = "#0cc01a"
var azure = "#15a6ed"
var blue = "#1b49d6"
var purple = "#6500be"

// Highlighter colours.
var h_yellow = "#fffb5a"
var h_orange = "#ffc53a"
var h_pink = "#ff48b3"
var h_green = "#3eff91"

// The pie menu.
var centerButtonNormal = "#f5f5f5"
var centerButtonExpanded = "#2970db"
var pieButtonColorNormal = "white"
var pieButtonColorSelected = "#D7D7D7"

var col_green = "#0cc01a"
var captain = "#2970db"
var postitDefaultColor = "#ffffa5"
var screenGrabBackgroundColor = "#D0D1D0"
