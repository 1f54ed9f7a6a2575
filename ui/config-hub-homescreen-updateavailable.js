.pragma library

// The update banner of the home screen.

var rectangle = Object.freeze({ topMargin: 800, leftMargin: 400, width: 900, height: 48, color: "#f5a623", radius: 6,
                                opacity: 1, opacityPressed: 0.75 })
var warningImage = Object.freeze({ topMargin: 12, leftMargin: 12, source: "qrc:/assets/ic-update.svg", width: 24, height: 24,
                                   sourceWidth: 14, sourceHeight: 12 })
var text = Object.freeze({ topMargin: 14, leftMargin: 48, fontSize: 12, letterSpacing: 0.5, height: 12, color: "#ffffff",
                           text: "<b>Version %1 is now available.</b> For the best performance, please ensure this Hub has the latest version installed. <b>Download now</b>" })
