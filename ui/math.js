.pragma library

// Small numeric helpers.

function radians(degrees) {
    return degrees * Math.PI / 180
}

function degrees(radians) {
    return radians * 180 / Math.PI
}

// "0x000" is a fixed prefix, not a padding: 10 gives 0x000a, 300 gives 0x00012c.
function toHex(number) {
    return "0x000" + number.toString(16).toLowerCase()
}
