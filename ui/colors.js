.pragma library

// Named colours of the interface.

var itemPrimaryColor = "#ffd100"
var itemSecondaryColor = "#ffffff"
var itemThirdColor = "#ec3c5d"
var textPrimaryColor = "#ffffff"
var textSecondaryColor = "#2c2c38"
var textThirdColor = "#a0a0a8"
var viewBackgroundPrimaryColor = "#18181c"
var viewBackgroundSecondaryColor = "#ffffff"
var buttonWSBorderColor = "#a0a0a8"
var buttonWSPrimaryBGColor = "#ffffff"
var buttonWSSecondaryBGColor = "#f5f5f5"
var grey_light_3 = "#e6e6e6"
var grey_light_1 = "#acacac"
var accent_yellow = "#ffd100"
var yellow_dark = "#ebab00"
var dark = "#181d30"
var dark_secondary = "#262a3b"
var white = "white"
var error_red = "#f32900"
var error_red_dark = "#d12300"
var settingsSelectorColor = accent_yellow
