.pragma library

// File names and file URLs as the file chooser and the exports make them.

// Names the platforms of the hubs keep for devices, alone or before an extension, as written.
var _reserved = /^(PRN|AUX|CLOCK\$|NUL|CON|COM[0-9]|LPT[0-9])(\..*)?$/
// Characters no saved name may hold: the control characters and \ ? * : " ; | /.
var _forbidden = /[\u0000-\u001f\\?*:";|\/]/
// What an export name made from other hubs' texts loses as well: the characters above and < >.
var _unsafe = /[\u0000-\u001f\u007f\\?*:";|\/<>]/g
// Room for the longest name a file system takes (255 bytes) with some to spare.
var _maxNameBytes = 200

// Whether name may be saved: not reserved, not hidden (no leading "."), not empty, and without a
// forbidden character.
function isAcceptableName(name) {
    var text = String(name)
    return text.length > 0 && text.charAt(0) !== "." && !_forbidden.test(text) && !_reserved.test(text)
}

// The files that saving under fileUrl may write: the name itself, the name with ".png" (a board
// image saved without an extension gets it) and, for a PDF export, with ".pdf".
function savedAs(fileUrl, exportsPdf) {
    var url = String(fileUrl)
    var names = [url, url + ".png"]
    if (exportsPdf && !/\.pdf$/i.test(url))
        names.push(url + ".pdf")
    return names
}

// Whether the extension of text (from its last ".") is none of nameFilters; a name without a "."
// has none to be wrong. "*.*" and "*" take every extension.
function hasWrongExtension(text, nameFilters) {
    var value = String(text)
    var dot = value.lastIndexOf(".")
    if (dot < 0)
        return false
    var filters = nameFilters || []
    if (filters.indexOf("*.*") >= 0 || filters.indexOf("*") >= 0)
        return false
    return filters.indexOf("*" + value.slice(dot)) < 0
}

// Bytes of text in UTF-8; a lone surrogate counts as the three bytes of its replacement.
function _utf8Length(text) {
    var bytes = 0
    for (var i = 0; i < text.length; ++i) {
        var code = text.charCodeAt(i)
        var next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0
        if (code < 0x80)
            bytes += 1
        else if (code < 0x800)
            bytes += 2
        else if (code >= 0xd800 && code <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
            bytes += 4
            ++i
        } else
            bytes += 3
    }
    return bytes
}

// A file name made from names that other hubs set (boards, workspaces): every character that
// could lead out of the folder or that the file chooser refuses becomes "_", blanks and dots at
// the start go, a device name gets a "_" in front, and it is cut (never inside a character) so
// that it fits a file system together with suffix. An empty result is fallback.
function exportName(name, suffix, fallback) {
    var stem = String(name === undefined || name === null ? "" : name).replace(_unsafe, "_")
    // A lone surrogate cannot be written as a file name.
    stem = stem.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(^|[^\ud800-\udbff])[\udc00-\udfff]/g, "$1_")
    stem = stem.replace(/^[\s.]+/, "").replace(/\s+$/, "")
    var budget = _maxNameBytes - _utf8Length(suffix)
    while (stem.length > 0 && _utf8Length(stem) > budget) {
        var cut = stem.length - 1
        // Never half of a surrogate pair.
        var code = stem.charCodeAt(cut - 1)
        if (cut > 0 && code >= 0xd800 && code <= 0xdbff)
            cut -= 1
        stem = stem.slice(0, cut)
    }
    stem = stem.replace(/\s+$/, "")
    if (stem.length === 0)
        stem = fallback
    if (_reserved.test(stem + suffix))
        stem = "_" + stem
    return stem + suffix
}

// The file URL of a local path, each segment encoded, so that "#", "?" and "%" in a name stay
// part of it.
function fileUrl(path) {
    var segments = String(path).split("/")
    for (var i = 0; i < segments.length; ++i)
        segments[i] = encodeURIComponent(segments[i])
    return "file://" + segments.join("/")
}

// The local path of a file URL (text or url), or "" for any other URL.
function localPath(url) {
    var text = String(url)
    if (text.indexOf("file://") !== 0)
        return ""
    try {
        return decodeURIComponent(text.slice(7))
    } catch (error) {
        return ""
    }
}

// A folder URL with a name joined to it, the name encoded as one segment.
function join(folderUrl, name) {
    var folder = String(folderUrl)
    if (folder.length > 0 && folder.charAt(folder.length - 1) === "/")
        folder = folder.slice(0, -1)
    return folder + "/" + encodeURIComponent(String(name))
}

// Whether folder (a URL) is base or lies inside it; letters compare without case, as on the
// platforms whose drive and folder names the chooser matches.
function isInside(folderUrl, baseUrl) {
    var folder = localPath(folderUrl).toLowerCase()
    var base = localPath(baseUrl).toLowerCase()
    if (base.length === 0 || folder.length === 0)
        return false
    if (base.charAt(base.length - 1) !== "/")
        base += "/"
    return folder === base.slice(0, -1) || folder.indexOf(base) === 0 || base === "/"
}
