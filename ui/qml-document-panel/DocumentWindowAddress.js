.pragma library

// The address of a document's page for its window: the document's address with the run's time,
// this hub's name, the workspace and this hub's id, and, for a window opened by accepting a
// presentation, the watching mode. The API token is never part of it: the page's web profile
// sends it in a request header to the service's own origin only.
function windowAddress(documentUrl, timestamp, hubName, workspaceId, hubId, watching) {
    var address = withoutToken(documentUrl)
    return address + (address.indexOf("?") >= 0 ? "&" : "?")
            + "ts=" + encodeURIComponent(String(timestamp))
            + "&authTokenHeader=X-Api-Token"
            + "&user=" + encodeURIComponent(String(hubName))
            + "&workspaceId=" + encodeURIComponent(String(workspaceId))
            + "&hubId=" + encodeURIComponent(String(hubId))
            + (watching ? "&presentationMode=2" : "")
}

// The run's time stamp of every window address: the first asked for, in ms since 1970.
var _runStamp = 0
function runStamp() {
    if (_runStamp === 0)
        _runStamp = Date.now()
    return _runStamp
}

// The address without an "authTokenContent" query value, should a caller have put one in.
function withoutToken(url) {
    var address = String(url)
    var hash = address.indexOf("#")
    var fragment = hash >= 0 ? address.slice(hash) : ""
    if (hash >= 0)
        address = address.slice(0, hash)
    var question = address.indexOf("?")
    if (question < 0)
        return address + fragment
    var kept = address.slice(question + 1).split("&").filter(function (pair) {
        return pair.length > 0 && pair.split("=")[0].toLowerCase() !== "authtokencontent"
    })
    return address.slice(0, question) + (kept.length > 0 ? "?" + kept.join("&") : "") + fragment
}
