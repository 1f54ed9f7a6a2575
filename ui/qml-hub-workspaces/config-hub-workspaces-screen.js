.pragma library

// Layout of the saved sessions list and its dialogs, in design pixels.
var screen = Object.freeze({ backgroundColor: "#ffffff", titleLeft: 108, titleTop: 108, titleFontSize: 72, infoTopMargin: 22,
                             infoFontSize: 20, textColor: "#2c2c38", greyColor: "#a0a0a8" })
var search = Object.freeze({ width: 252, height: 48, top: 132, right: 108 })
var sort = Object.freeze({ left: 108, top: 390, buttonHeight: 36, spacing: 12, selectorWidth: 4, selectorDuration: 600,
                           fontSize: 16, selectedColor: "#ffd100" })
var grid = Object.freeze({ separatorX: 430, left: 470, top: 390, cellWidth: 324, cellHeight: 303, footerHeight: 50 })
var empty = Object.freeze({ x: 526, y: 459, width: 865, titleFontSize: 36, textFontSize: 20, buttonWidth: 220, buttonHeight: 48 })
var back = Object.freeze({ left: 108, bottom: 108, width: 120, height: 48 })
var card = Object.freeze({ width: 300, height: 279, upperHeight: 219, lowerHeight: 60, titleWidth: 230, titleFontSize: 16,
                           dateFontSize: 12, hubsTop: 142, draftColor: "#A0A0A8", oneHubColor: "#0cc59b", twoHubsColor: "#ec3c5d",
                           overlayOpacity: 0.7, borderColor: "#ffd100", menuButtonSize: 24, menuButtonMargin: 18 })
var menu = Object.freeze({ width: 156, height: 144, fontSize: 14, gap: 6, deleteColor: "#ec3c3c" })
var dialog = Object.freeze({ backgroundColor: "#ffffff", titleFontSize: 48, textFontSize: 20, fieldWidth: 486, textWidth: 900,
                             buttonWidth: 240, buttonHeight: 48, logoMargin: 108 })
var renameMaxLength = 25
var minimumNameLength = 4
