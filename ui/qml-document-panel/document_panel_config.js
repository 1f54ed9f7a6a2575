.pragma library

// The document panel and window. Sizes are design pixels.

var panel = Object.freeze({ previewWidth: 450, previewHeight: 538, margin: 25, listWidth: 450, listHeight: 377,
                            listMargin: 7, listSpacing: 7, tabWidth: 30, tabHeight: 50, addWidth: 77, addHeight: 36,
                            slideMs: 500, uploadSpinnerMs: 600, titleFontSize: 20, statusFontSize: 13 })
var row = Object.freeze({ width: 417, cardHeight: 60, dividerHeight: 15, dividerLine: 2, dividerOpacity: 0.4,
                          nameFontSize: 15, detailFontSize: 12, iconSize: 32, buttonHeight: 28, buttonWidth: 80,
                          progressHeight: 5, menuWidth: 144, menuHeight: 90,
                          nameWidthUploading: 150, nameWidthWaiting: 200, nameWidthCurrent: 225, nameWidthOpen: 265, nameWidth: 352 })
var preview = Object.freeze({ buttonSize: 44, fontSize: 14, titleFontSize: 16, iconSize: 24 })
var alert = Object.freeze({ overlayColor: "#666670", overlayOpacity: 0.6, width: 520, height: 240, radius: 8,
                            fontSize: 18, buttonWidth: 200, buttonHeight: 48, spinnerMs: 1000 })
var documentWindowStatus = Object.freeze({ LOADING: "loading", EDITING: "editing", INVITING: "inviting",
                                           INVITING_TIMEOUT: "inviting-timeout", INVITED_TIMEOUT: "invited-timeout",
                                           PRESENTING: "presenting", WATCHING: "watching", REJECTED: "rejected" })
