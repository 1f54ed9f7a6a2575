.pragma library
.import "qrc:/strings.js" as Strings

// Name proposals and the clash check of the board dialogs.

function _taken(names, candidate) {
    var wanted = candidate.trim()
    for (var i = 0; i < names.length; ++i) {
        if (String(names[i]).trim() === wanted)
            return true
    }
    return false
}

// "New Board N" for the next number, then "New board N" upwards while a board has that name.
function newBoardProposal(names) {
    var n = names.length + 1
    var candidate = "New Board " + n
    while (_taken(names, candidate)) {
        ++n
        candidate = Strings.TEXT_NEW_BOARD + " " + n
    }
    return candidate
}

// "X (copy)", then "X (copy 1)", "X (copy 2)" and so on.
function copyProposal(source, names) {
    var candidate = source + " (" + Strings.TEXT_COPY + ")"
    for (var i = 1; _taken(names, candidate); ++i)
        candidate = source + " (" + Strings.TEXT_COPY + " " + i + ")"
    return candidate
}

// Whether a board already has this name, letter case and surrounding blanks aside.
function nameExists(names, text) {
    var wanted = String(text).trim().toLowerCase()
    for (var i = 0; i < names.length; ++i) {
        if (String(names[i]).trim().toLowerCase() === wanted)
            return true
    }
    return false
}
