pragma Singleton
import QtQuick 2.15

// Console output of every screen, filtered by LOGGER_CONFIG. The first argument names the
// caller: "Component::function[::more]".
QtObject {
    id: logger

    property var levels: ({})

    function isConfiguredToShow(path, level) {
        var config = (typeof LOGGER_CONFIG !== "undefined") ? LOGGER_CONFIG : null
        if (!config || !config.enable || typeof path !== "string")
            return false
        if (config.all && (config.all.a || config.all[level]))
            return true
        var parts = path.split("::")
        if (parts.length < 2)
            return false
        var caller = config[parts[0]]
        if (!caller)
            return false
        return !!(caller.all || caller[level])
    }

    function format(args, level) {
        var config = (typeof LOGGER_CONFIG !== "undefined") ? LOGGER_CONFIG : {}
        var list = Array.prototype.slice.call(args)
        if (config.showObjects) {
            list = list.map(function (arg) {
                return (arg !== null && typeof arg === "object") ? JSON.stringify(arg) : arg
            })
        }
        if (config.asJSON)
            return [JSON.stringify({ time: Date.now(), msg: list, logType: level })]
        return list
    }

    function debug() {
        if (isConfiguredToShow(arguments[0], "d"))
            console.debug.apply(console, format(arguments, "d"))
    }
    function info() {
        if (isConfiguredToShow(arguments[0], "i"))
            console.info.apply(console, format(arguments, "i"))
    }
    function warn() {
        if (isConfiguredToShow(arguments[0], "w"))
            console.warn.apply(console, format(arguments, "w"))
    }
    function error() {
        if (isConfiguredToShow(arguments[0], "e"))
            console.error.apply(console, format(arguments, "e"))
    }

    Component.onCompleted: levels = { "debug": "d", "info": "i", "warn": "w", "error": "e" }
}
