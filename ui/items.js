.pragma library
.import "qrc:/colors.js" as Colors
.import "qrc:/assets.js" as Assets

// Style records of the shared controls. Sizes are design pixels (see Units.dp()).

var ButtonsTextBold = true

function _state(backgroundColor, textColor, borderColor, borderWidth) {
    return Object.freeze({ backgroundColor: backgroundColor, textColor: textColor, borderColor: borderColor,
                           opacity: 1, borderWidth: borderWidth })
}

function _buttonStyle(enabled, pressed, borderWidth) {
    var disabled = [Colors.grey_light_1, Colors.grey_light_3, Colors.grey_light_1]
    return Object.freeze({
        radius: 4, height: 24, fontSize: 14, lineHeight: 24, letterSpacing: 1, rowSpacing: 8,
        xMargin: 0, yMargin: 0, fontFamily: "Montserrat",
        spinningSourceFile: Assets.ICON_SPINNER.asset,
        spinningSourceWidth: Assets.ICON_SPINNER.width, spinningSourceHeight: Assets.ICON_SPINNER.height,
        enabledState: _state(enabled[0], enabled[1], enabled[2], borderWidth),
        pressedState: _state(pressed[0], pressed[1], pressed[2], borderWidth),
        disabledState: _state(disabled[0], disabled[1], disabled[2], borderWidth)
    })
}

var ButtonPrimary = _buttonStyle([Colors.accent_yellow, Colors.dark, Colors.accent_yellow],
                                 [Colors.yellow_dark, Colors.dark, Colors.yellow_dark], 1)
var ButtonSecondary = _buttonStyle([Colors.dark_secondary, Colors.white, Colors.dark_secondary],
                                   [Colors.dark, Colors.white, Colors.dark], 1)
var ButtonOutline_1 = _buttonStyle([Colors.dark_secondary, Colors.white, Colors.dark_secondary],
                                   [Colors.dark, Colors.white, Colors.dark], 1)
var ButtonOutline_2 = _buttonStyle([Colors.dark, Colors.white, Colors.white],
                                   [Colors.white, Colors.dark, Colors.white], 2)
var ButtonError = _buttonStyle([Colors.error_red, Colors.white, Colors.error_red],
                               [Colors.error_red_dark, Colors.white, Colors.error_red_dark], 1)

var TextfieldMain = Object.freeze({ titleColor: "white", placeholderColor: Colors.grey_light_1, lineSeparatorColor: "white" })

var darkOverlay = Object.freeze({ color: "#090c17", opacity: 0.8 })
var menuOverlay = Object.freeze({ color: "#181d30", opacity: 0.7 })
var progressBar = Object.freeze({ color: Colors.accent_yellow })
var bottomMenuLine = Object.freeze({ color: Colors.accent_yellow })
var verticalSelector = Object.freeze({ color: Colors.accent_yellow })

// Workspace screen and canvas.
var wsButtonDocument = Object.freeze({ width: 48, height: 48, rightMargin: 24, bottomMargin: 72, backgroundColor: Colors.dark_secondary,
                                       pressedColor: Colors.accent_yellow, radius: 24 })
var wsButton = Object.freeze({ width: 48, height: 48, iconSize: 24, radius: 24, backgroundColor: Colors.dark_secondary,
                               pressedColor: Colors.dark, opacity: 0.85 })
// The board's pie menu: the open menu's centre and the border of its ring.
var wsPieMenu = Object.freeze({ radius: 120, buttonSize: 48, backgroundColor: "#181d30", opacity: 0.85, animationDuration: 200,
                                colorExpanded: "#2970db", borderColor: "#d7d7d7" })
var wsBoardsMenu = Object.freeze({ width: 360, itemHeight: 48, backgroundColor: "#181d30", opacity: 0.85, radius: 14,
                                   textColor: Colors.white, fontSize: 14, selectedColor: Colors.accent_yellow })
var wsBoardList = Object.freeze({ height: 180, spacing: 24, leftMargin: 108, rightMargin: 108, backgroundColor: "#181d30", opacity: 0.85 })
var wsBoardItem = Object.freeze({ width: 192, height: 108, radius: 4, borderWidth: 2, borderColor: Colors.white,
                                  selectedBorderColor: Colors.accent_yellow, labelFontSize: 12, labelColor: Colors.white })
var wsGotoFloatingMenu = Object.freeze({ width: 270, height: 71, radius: 8, backgroundColor: Colors.dark_secondary,
                                         textColor: Colors.white, fontSize: 15 })
var wsTopLeftItems = Object.freeze({ leftMargin: 24, topMargin: 24, spacing: 12, fontSize: 15, textColor: Colors.white,
                                     backgroundColor: "#181d30", opacity: 0.85, radius: 14 })
var wsBoardFloatingMenu = Object.freeze({ width: 48, buttonSize: 48, spacing: 12, radius: 14, backgroundColor: "#181d30", opacity: 0.85 })

// Document panel and window.
var documentPanel = Object.freeze({ width: 465, backgroundColor: Colors.white, titleFontSize: 24, titleColor: Colors.textSecondaryColor,
                                    margin: 24, shadowColor: "#33000000", animationDuration: 250 })
var documentPreview = Object.freeze({ width: 417, height: 300, backgroundColor: "#f5f5f5", arrowSize: 44, fontSize: 14,
                                      textColor: Colors.textSecondaryColor })
var documentList = Object.freeze({ rowWidth: 417, rowHeight: 72, iconSize: 48, fontSize: 14, detailFontSize: 12,
                                   textColor: Colors.textSecondaryColor, detailColor: "#a0a0a8", selectedColor: "#f0f0f0",
                                   errorColor: Colors.error_red, progressHeight: 5, progressColor: Colors.accent_yellow })
var documentWindow = Object.freeze({ minimumWidth: 640, minimumHeight: 360, barHeight: 48, barColor: "#181d30",
                                     textColor: Colors.white, fontSize: 14 })
var documentPresentInvite = Object.freeze({ width: 500, height: 290, radius: 8, backgroundColor: Colors.white,
                                            textColor: Colors.textSecondaryColor, fontSize: 16 })
var documentShare = Object.freeze({ width: 480, radius: 14, backgroundColor: Colors.white, textColor: Colors.textSecondaryColor,
                                    fontSize: 14, rowHeight: 48 })

// PDF export and sending forms.
var downloadAsPdf = Object.freeze({ width: 412, titleFontSize: 16, fontSize: 14, textColor: Colors.textSecondaryColor,
                                    buttonWidth: 200, buttonHeight: 48 })
var pdfSelectBox = Object.freeze({ size: 24, radius: 4, borderColor: "#a0a0a8", checkedColor: "#3dcb35" })
var sendPdfTetxfield = Object.freeze({ width: 412, height: 49, borderColor: "#d7d7d7", borderWidth: 1, radius: 4,
                                       fontSize: 14, labelFontSize: 14, textColor: Colors.textSecondaryColor,
                                       placeholderColor: "#a0a0a8" })

// Workspaces list.
var wssScreen = Object.freeze({ backgroundColor: Colors.white, titleFontSize: 72, titleColor: Colors.textSecondaryColor,
                                cardWidth: 330, cardHeight: 246, cardSpacing: 24, cardRadius: 4,
                                cardBorderColor: Colors.buttonWSBorderColor, cardBackgroundColor: Colors.buttonWSPrimaryBGColor,
                                selectorColor: Colors.accent_yellow })
