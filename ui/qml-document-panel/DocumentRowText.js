.pragma library

// Texts of a document row.

// The age of a creation time (ms since 1970) at now: a date after a week, else days, hours,
// minutes or seconds ago, else "right now".
function age(creationTs, now) {
    var elapsed = now - creationTs
    if (elapsed > 604800000) {
        var date = new Date(creationTs)
        var two = function (n) { return (n < 10 ? "0" : "") + n }
        return two(date.getDate()) + "/" + two(date.getMonth() + 1) + "/" + date.getFullYear()
    }
    if (elapsed > 86400000)
        return Math.round(elapsed / 86400000) + " days ago"
    if (elapsed > 3600000)
        return Math.round(elapsed / 3600000) + " hours ago"
    if (elapsed > 60000)
        return Math.round(elapsed / 60000) + " mins ago"
    if (elapsed > 1000)
        return Math.round(elapsed / 1000) + " secs ago"
    return "right now"
}

// Bytes as megabytes with two decimals.
function megabytes(bytes) {
    return (Number(bytes) / 1048576).toFixed(2)
}
