.pragma library

// The updater's overlay: its states and the layout of its screens, in design pixels.

var updaterScreenStates = Object.freeze({ showUpdate: 'showUpdate', updating: 'updating', canceled: 'canceled',
                                          updated: 'updated', error: 'error' })

// Every ten minutes while the hub is idle.
var checkInterval = 600000

var text = Object.freeze({ fontSize: 24, letterSpacing: 1, color: "white" })
// A button never rises to less than this below the text above it, however many lines that has.
var buttonSpacing = 24
var available = Object.freeze({ backgroundOpacity: 0.95,
                                header: Object.freeze({ top: 479, left: 436, width: 1049, height: 48 }),
                                body: Object.freeze({ top: 527, height: 48 }),
                                laterButton: Object.freeze({ top: 635, left: 788, width: 120, height: 48 }),
                                downloadButton: Object.freeze({ top: 635, left: 932, width: 200, height: 48 }) })
var required = Object.freeze({ header: Object.freeze({ top: 479, height: 36, lineHeight: 36 }),
                               body: Object.freeze({ top: 515, height: 36, lineHeight: 36 }),
                               downloadButton: Object.freeze({ top: 599, width: 200, height: 48 }) })
var downloading = Object.freeze({ spinner: Object.freeze({ top: 417, width: 24, height: 24, turn: 300 }),
                                  message: Object.freeze({ top: 470, height: 36, lineHeight: 36 }),
                                  percentage: Object.freeze({ top: 525, height: 24 }),
                                  cancelButton: Object.freeze({ top: 589, width: 120, height: 48 }) })
var ready = Object.freeze({ message: Object.freeze({ top: 515, height: 36, lineHeight: 36 }),
                            installButton: Object.freeze({ top: 599, width: 180, height: 48 }) })
var failed = Object.freeze({ header: Object.freeze({ top: 479, height: 48 }), body: Object.freeze({ top: 519, height: 48 }),
                             cancelButton: Object.freeze({ top: 599, left: 788, width: 120, height: 48 }),
                             retryButton: Object.freeze({ top: 599, left: 950, width: 120, height: 48 }) })
// Opaque: nothing behind the overlay (the splash and its spinner) may show through its screens.
var overlay = Object.freeze({ backgroundOpacity: 1, z: 900 })
var notice = Object.freeze({ top: 800, height: 48, textLeftMargin: 48, iconLeftMargin: 12, radius: 6, color: "#f5a623",
                             opacity: 1, opacityPressed: 0.75, fontSize: 12, letterSpacing: 0.5 })
