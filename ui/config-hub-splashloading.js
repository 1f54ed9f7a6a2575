.pragma library

// Splash and loading overlay.

var screen = Object.freeze({ backgroundColor: "transparent" })
var logoImage = Object.freeze({ width: 84, height: 60, source: "qrc:/icon.svg" })
var animatedImage = Object.freeze({ width: 200, height: 200, verticalCenterOffset: 5, source: "qrc:/assets/inner.svg",
                                    loopDuration: 500 })   // ms per spinner turn
var animatedClose = Object.freeze({ duration: 100 })        // ms
var presenting = Object.freeze({ loops: 1 })
