.pragma library

// The address of an office document's page in the cloud service: the item's address with the
// creation time and the hub's name as query values. The API token is not part of it: the viewer's
// web profile sends it in a request header to the service only.
function pageAddress(itemUrl, timestamp, hubName) {
    var address = String(itemUrl)
    var fragment = ""
    var hash = address.indexOf("#")
    if (hash >= 0) {
        fragment = address.slice(hash)
        address = address.slice(0, hash)
    }
    return address + (address.indexOf("?") >= 0 ? "&" : "?")
            + "ts=" + encodeURIComponent(String(timestamp))
            + "&authTokenHeader=X-Api-Token"
            + "&user=" + encodeURIComponent(String(hubName))
            + fragment
}
