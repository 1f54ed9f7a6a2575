.pragma library

// An e-mail address as the sharing and feedback forms take it: one address and nothing else,
// checked after trimming. A local part of 1 to 256 letters, digits or + . _ % -; "@"; a domain
// label of a letter or digit and up to 64 letters, digits or hyphens; one or more further labels
// after a ".", each a letter or digit and up to 25 letters, digits or hyphens.
var _pattern = /^[A-Za-z0-9+._%-]{1,256}@[A-Za-z0-9][A-Za-z0-9-]{0,64}(\.[A-Za-z0-9][A-Za-z0-9-]{0,25})+$/

// The address to send: the trimmed text when it is one address, else "".
function checked(text) {
    var trimmed = String(text === undefined || text === null ? "" : text).trim()
    return _pattern.test(trimmed) ? trimmed : ""
}
