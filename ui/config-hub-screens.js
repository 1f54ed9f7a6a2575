.pragma library

// Which screens the hosts have already reported missing, so that each is logged once per run.
var firstMiss = (function () {
    var reported = {}
    // True the first time a missing screen is reported in this process.
    return function (url) {
        if (reported[url])
            return false
        reported[url] = true
        return true
    }
})()
