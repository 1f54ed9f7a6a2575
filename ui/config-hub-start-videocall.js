.pragma library

// The start-call screen, in design pixels.
var startVideoCall = Object.freeze({ titleTopMargin: 108, titleLeftMargin: 108, expandedLeftMargin: 518, titleFontSize: 72,
                                     expandDuration: 700, backWidth: 120, backHeight: 48, backMargin: 108,
                                     fieldX: 728, fieldY: 474, fieldWidth: 464, fieldHeight: 49,
                                     buttonWidth: 200, buttonHeight: 48, buttonTopSpacing: 78, minimumIdLength: 6,
                                     viewfinderColor: "#18181c", viewfinderOpacity: 0.6, callTimeout: 20000 })
// The called hub while it is being called; the second margins are those inside the call window.
var callingLabels = Object.freeze({ nameFontSize: 36, idFontSize: 24, callingFontSize: 24,
                                    nameTopMargin: 372, idTopMargin: 407, callingTopMargin: 515,
                                    nameTopMarginInWindow: 80, idTopMarginInWindow: 116, callingTopMarginInWindow: 176 })
// The layer over a screen that needs a camera when none is connected.
var noCamera = Object.freeze({ color: "#18181c", opacity: 0.95, fontSize: 24, buttonWidth: 150, buttonHeight: 48,
                               buttonTopSpacing: 48, textWidth: 900 })
