.pragma library

// The sharing panel and its PDF forms. Sizes are design pixels.

var exportPdf = Object.freeze({
    width: 233, statusHeight: 36, iconSize: 24, fontSize: 14, statusFontSize: 12, spacing: 8, radius: 4,
    crossSize: 18, disabledOpacity: 0.4, resizeMs: 300, backToIdleMs: 2000, spinnerTurnMs: 1000,
    textColor: "#ffffff",
    workingColor: "#2d3a5c", workingTextColor: "#ffffff",
    doneColor: "#0cc59b", doneTextColor: "#ffffff",
    failedColor: "#ec3c5d", failedTextColor: "#ffffff"
})
var shareView = Object.freeze({ width: 268, padding: 16, separatorTop: 93, separatorColor: "#3c4660", backgroundColor: "#18181c",
                                radius: 8, emailButtonWidth: 124, downloadButtonWidth: 95, buttonHeight: 30, spacing: 12, fadeMs: 200 })
var pdfForm = Object.freeze({
    overlayColor: "#090c17", overlayOpacity: 0.6, backgroundColor: "#ffffff", radius: 8, padding: 30,
    emailWidth: 472, emailHeight: 632, downloadWidth: 472, downloadHeight: 329, fadeMs: 350,
    titleFontSize: 24, textColor: "#2c2c38", labelFontSize: 14, fieldFontSize: 14, fieldHeight: 40,
    fieldBorderColor: "#a0a0a8", fieldFocusColor: "#2c2c38", messageWidth: 412, messageHeight: 113,
    emptyOpacity: 0.4, nameLength: 100, messageLength: 250, sendWidth: 86, chooseWidth: 141, buttonHeight: 36,
    cancelWidth: 96, spacing: 16, alertWidth: 350, alertHeight: 200
})
var selectBoard = Object.freeze({ boxWidth: 200, boxHeight: 144, spacing: 12, labelFontSize: 14, titleFontSize: 14,
                                  subtitleFontSize: 12, textColor: "#2c2c38", subtitleColor: "#7c7c88",
                                  borderColor: "#d0d0d8", selectedBorderColor: "#2c2c38", radius: 6, imageSize: 24 })
