.pragma library

// The feedback form. Sizes and places are design pixels.

var feedbackForm = Object.freeze({
    overlayColor: "#090c17", overlayOpacity: 0.9, textColor: "#ffffff",
    titleLeft: 108, titleTop: 96, titleFontSize: 72, descriptionTop: 12, descriptionFontSize: 20,
    descriptionWidth: 653, descriptionHeight: 72, logoMargin: 108, logoWidth: 328, logoHeight: 102,
    fieldLeft: 472, fieldTop: 408, nameWidth: 220, fieldHeight: 49, nameSpacing: 24, emailSpacing: 48, emailWidth: 464,
    commentTop: 72, commentWidth: 976, commentHeight: 220, commentAreaHeight: 192, commentFontSize: 20,
    commentBorderColor: "#ffffff", counterFontSize: 14,
    checkSize: 24, checkColor: "#3dcb35", checkBorderColor: "#ffffff", checkLabelFontSize: 16, checkTop: 24,
    buttonsTop: 48, cancelWidth: 120, sendWidth: 200, buttonHeight: 48, buttonSpacing: 24,
    firstNameLength: 25, lastNameLength: 25, commentLength: 500,
    successTextWidth: 948, successTextHeight: 119, successFontSize: 24, successButtonWidth: 140, successButtonTop: 48
})
