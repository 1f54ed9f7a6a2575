.pragma library

// Drop-down lists of the settings screens.

var list = Object.freeze({ height: 24 + 4 + 49, width: 464 })
var listLabel = Object.freeze({ height: 24, fontSize: 14 })
var listBox = Object.freeze({ height: 49, topMargin: 4, fontSize: 20, letterSpacing: 0.5, backgroundColor: "transparent",
                              divisorTopMargin: 1, divisorHeight: 1, itemBoxMargin: 12 })
var button = Object.freeze({ source: "qrc:/assets/ic-dropdown.svg", width: 24, height: 24, backgroundColor: "transparent" })
