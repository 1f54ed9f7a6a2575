.pragma library

// The settings screen and its pages. Sizes are design pixels.

var screen = Object.freeze({ titleLeft: 108, titleFontSize: 72, titleLetterSpacing: 1, titleColor: "#2c2c38",
                             logoMargin: 108, menuTop: 190, menuLeft: 93, menuSpacing: 21, separatorLeft: 430,
                             separatorWidth: 2, separatorHeight: 348, separatorColor: "#d7d7d7", selectorX: 80,
                             selectorWidth: 4, selectorHeight: 36, selectorDuration: 600, buttonWidth: 120,
                             buttonHeight: 48, buttonMargin: 108, backgroundColor: "#ffffff" })
var menuButton = Object.freeze({ padding: 15, fontSize: 16, letterSpacing: 1, height: 39, color: "#2c2c38",
                                 disabledColor: "gray", disabledOpacity: 0.6 })
var field = Object.freeze({ labelColor: "#2c2c38", textColor: "#2c2c38", placeholderColor: "#a0a0a8",
                            divisorColor: "#a0a0a8" })
var info = Object.freeze({ width: 464, spacing: 36, hubNameMaxLength: 25 })
var proxy = Object.freeze({ leftMargin: 728, spacing: 36, fieldWidth: 464, rowSpacing: 48 })
// The states of the screen, one per page.
var optionSelected = Object.freeze({ info: "info", audioVideo: "audioVideo", proxy: "proxy" })
// ProxyUtils' proxy types, as numbers, and the fields each one uses.
var proxyTypes = Object.freeze({ none: 0, http: 1, socks5: 2, system: 3, pac: 4 })
var proxyFields = Object.freeze({ credentials: Object.freeze([1, 2, 3, 4]), address: Object.freeze([1, 2]),
                                  pac: Object.freeze([4]) })
