.pragma library

// One entry of the recent hubs list, in design pixels.
var cell = Object.freeze({ width: 384, height: 60 })
var name = Object.freeze({ leftMargin: 60, width: 264, height: 36, fontSize: 24 })
var hubId = Object.freeze({ fontSize: 14, label: "Hub ID:" })
var marker = Object.freeze({ width: 3, height: 60, leftMargin: 30, selectedColor: "#ffd100", modifyColor: "#ec3c5d" })
var colors = Object.freeze({ none: "#a0a0a8", active: "#ffffff" })
var removeButton = Object.freeze({ size: 24 })
