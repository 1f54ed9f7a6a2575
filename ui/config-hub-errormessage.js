.pragma library

// Modal messages.

var textLabel = Object.freeze({ topMargin: 459, height: 72, letterSpacing: 1, fontSize: 24, color: "#ffffff" })
var button = Object.freeze({ topMargin: 48, minimumWidth: 150, widthMargin: 10, height: 48 })
var loginErrorMessages = Object.freeze({ textColor: "#ffffff", buttonColor: "#2970db", fontSize: 24,
                                         loginErrorMessage: "Login Error - Code: %1", buttonText: "Retry" })
