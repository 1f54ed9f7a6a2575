.pragma library

// Colours of the gesture components and the overlays of the board's items.

var appBlue = "#2970db"
var black = "black"
var yellow = "#ffe401"
