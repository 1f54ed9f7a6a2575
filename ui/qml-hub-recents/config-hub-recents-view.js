.pragma library

// Layout of the recent hubs list of the invite and join screens, in design pixels.
var box = Object.freeze({ x: 48, width: 386, collapsedY: 390, collapsedHeight: 348, expandedY: 108, expandedHeight: 800,
                          expandDuration: 1200, collapseDuration: 1600 })
var title = Object.freeze({ leftMargin: 60, height: 24, fontSize: 20, color: "#ffffff" })
var line = Object.freeze({ width: 2, color: "#ffffff" })
var list = Object.freeze({ topMargin: 36, width: 384, heightMargin: 94, spacing: 24 })
var expandButton = Object.freeze({ size: 24, leftMargin: 181, minimumEntries: 4 })
