.pragma library

// Layout records of the bottom bar and its menus. Sizes are design pixels.

var bar = Object.freeze({ height: 48, color: "#d918191c" })
var menuButton = Object.freeze({ width: 48, height: 48, iconWidth: 24, iconHeight: 24, lineHeight: 4, disabledOpacity: 0.25 })
var hubLabel = Object.freeze({ leftMargin: 20, fontSize: 15, letterSpacing: -0.2, color: "#ffffff" })
var clock = Object.freeze({ width: 68, rightMargin: 12, timeFontSize: 14, timeTopMargin: 6, timeWidth: 68, timeHeight: 24,
                            dateFontSize: 10, dateBottomMargin: 6, dateWidth: 62, dateHeight: 13, letterSpacing: 1,
                            color: "#ffffff", locale: "en_GB" })
var buttonRow = Object.freeze({ rightMargin: 24, spacing: 12, buttonWidth: 24, buttonHeight: 24 })
var volumeMenu = Object.freeze({ width: 48, height: 186, radius: 6, iconSize: 24, iconMargin: 12, sliderWidth: 4,
                                 sliderHeight: 132, sliderBottomMargin: 12, trackColor: "#2970db", emptyColor: "#18181c",
                                 handleSize: 16, handleColor: "#2970db" })
var actionMenu = Object.freeze({ color: "#18181c", opacity: 0.85, radius: 14, columns: 3,
                                 rows: 2, topMargin: 12, spacing: 12 })
