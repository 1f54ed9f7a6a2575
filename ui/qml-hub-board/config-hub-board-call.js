.pragma library

// The running call and its floating window, in design pixels.

// The call view: the small area shows the second picture over the first.
var callView = Object.freeze({ smallTopMargin: 84, smallRightMargin: 36, smallSize: 120,
                               smallTopMarginInWindow: 8, smallRightMarginInWindow: 8, smallSizeInWindow: 72,
                               smallRadius: 6, background: "#18181c", messageTimeout: true })

// The floating call window over an open workspace.
var callWindow = Object.freeze({ width: 420, height: 300, minimumWidth: 420, maximumWidth: 808, minimumHeight: 300,
                                 maximumHeight: 628, rightMargin: 15, bottomMargin: 48 + 15, radius: 6, border: 4,
                                 frameColor: "#d918181c", innerColor: "#2c2c38",
                                 dragStripHeight: 20, handleSize: 20, buttonSize: 24, buttonRightMargin: 5,
                                 buttonSpacing: 7, disabledOpacity: 0.3 })

// The panel that restores a maximized call into its window.
var restorePanel = Object.freeze({ size: 72, leftMargin: 36, bottomMargin: 96, radius: 14, color: "#18181c", opacity: 0.85 })
