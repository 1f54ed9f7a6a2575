import QtQml 2.15
import "qrc:/config-hub-screens.js" as Screens

// Makes the screens that a host reaches by resource file. A file this build does not have gives
// null, and the log says so once per file; a file that is there but does not load is a fault and
// is logged every time. Components are made in the host's context, so the screens see the main
// window as their creators do.
QtObject {
    function component(url) {
        var made = Qt.createComponent(url)
        if (made.status === Component.Ready)
            return made
        var error = made.errorString()
        if (error.indexOf("No such file or directory") >= 0) {
            if (Screens.firstMiss(url))
                console.info("Screen", url, "is not in this build; its host shows nothing for it")
        } else {
            console.warn("Cannot load", url, error.trim())
        }
        return null
    }

    function create(url, parent, properties) {
        var made = component(url)
        if (!made)
            return null
        var object = made.createObject(parent, properties || {})
        if (!object)
            console.warn("Cannot create", url, made.errorString())
        return object
    }
}
