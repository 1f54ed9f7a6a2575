.pragma library

// The file chooser and its message box. Sizes are design pixels.

var fileDialog = Object.freeze({
    backgroundColor: "#ffffff", overlayColor: "#18181c", overlayOpacity: 0.6, radius: 8, margin: 16,
    barHeight: 48, pathFontSize: 16, textColor: "#2c2c38", sideWidth: 150, driveShare: 0.2,
    separatorColor: "#e6e6e6", nameRowHeight: 56, nameFontSize: 16, warningColor: "#f32900",
    buttonWidth: 150, buttonHeight: 48, disabledOpacity: 0.6, spacing: 12
})
var fileList = Object.freeze({ rowHeight: 36, iconSize: 24, fontSize: 15, textColor: "#2c2c38",
                               pickedColor: "#e6e6e6", emptyColor: "#a0a0a8", spacing: 8 })
var fileDialogMessage = Object.freeze({ overlayColor: "#e6e6e6", overlayOpacity: 0.5, backgroundColor: "#ffffff",
                                        radius: 8, fontSize: 18, textColor: "#2c2c38", margin: 24,
                                        buttonWidth: 150, buttonHeight: 48, spacing: 16 })
