.pragma library

// The audio and video section of the settings screen, in design pixels.
var media = Object.freeze({ columnWidth: 418, spacing: 36, previewSize: 412, previewRadius: 12, previewLeftSpacing: 120,
                            previewEmptyColor: "#d7d7d7", previewColor: "#ffffff", placeholderSize: 60,
                            ringerFontSize: 14, ringerIconSize: 24, labelColor: "#2c2c38", divisorColor: "#a0a0a8" })
var icons = Object.freeze({ mic: "qrc:/assets/ic-mic-dark.svg", speaker: "qrc:/assets/ic-speakers-dark.svg",
                            camera: "qrc:/assets/ic-webcam-dark.svg", noCamera: "qrc:/assets/ic-webcam-grey.svg",
                            soundOff: "qrc:/assets/ic-sound-off-grey.svg", soundUp: "qrc:/assets/ic-sound-up-grey.svg",
                            placeholder: "qrc:/assets/ic-webcam-placeholder.svg" })
