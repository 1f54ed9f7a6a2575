.pragma library

// Labelled text fields.

var formLabel = Object.freeze({ height: 24, fontSize: 14, color: "white" })
var formTextfield = Object.freeze({
    height: 49, topMargin: 4, fontFamily: "Montserrat", fontSize: 20, letterSpacing: 0.5, color: "white",
    placeholderColor: "#a0a0a8", topPadding: 13, bottomPadding: 13, backgroundColor: "transparent",
    horizontalAlignment: "AlignHCenter", divisorColor: "white", unfocusDivisorColor: "white", focusDivisorColor: "white",
    filledDivisorColor: "white", divisorTopMargin: 1, divisorHeight: 1
})
var formErrorBox = Object.freeze({ width: 464, height: 24, color: "#ec3c5d", textColor: "white", textRightMargin: 6,
                                   fontSize: 12, letterSpacing: 0.5, topMargin: 3 })
