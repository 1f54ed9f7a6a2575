import QtQuick 2.15
import QtTest 1.15
import "qrc:/strings.js" as Strings
import "qrc:/items.js" as Items
import "qrc:/math.js" as Maths
import "qrc:/config-hub.js" as Config

// The shared tables as the interface uses them: every name a screen or table reads from a table
// is there, every colour is one, every file a table names is in the resources, records cannot
// change, and the helpers compute what they should.
TestCase {
    id: testCase
    name: "Tables"

    property var loadedTables: ({})

    // A table by its resource URL, loaded the way a screen imports it.
    function table(url) {
        if (loadedTables[url] === undefined) {
            var holder = Qt.createQmlObject("import QtQml 2.15; import \"" + url + "\" as Table; "
                                            + "QtObject { property var table: Table }", testCase, url)
            loadedTables[url] = holder.table
        }
        return loadedTables[url]
    }

    function tableUrls() {
        return testSupport.interfaceSources().filter(function (url) { return /\.js$/.test(url) })
    }

    function isRecord(value) {
        return value !== null && typeof value === "object" && Object.getPrototypeOf(value) === Object.prototype
    }

    // Every value under table, with its path, records opened down to their plain values.
    function entries(table, tableName) {
        var found = []
        var visit = function (value, path) {
            if (isRecord(value)) {
                Object.keys(value).forEach(function (key) { visit(value[key], path + "." + key) })
                return
            }
            found.push({ path: path, value: value })
        }
        Object.keys(table).forEach(function (key) {
            if (typeof table[key] !== "function" && key.charAt(0) !== "_")
                visit(table[key], tableName + "." + key)
        })
        return found
    }

    function test_namesInUse_data() {
        var sources = testSupport.interfaceSources()
        verify(sources.indexOf("qrc:/main-hub.qml") >= 0, sources.join(" "))
        verify(sources.indexOf("qrc:/components/HubButton.qml") >= 0, sources.join(" "))
        return sources.map(function (url) { return { tag: url, url: url } })
    }

    // Each "Alias.name.field" after an import of a table resolves, down to the first plain value
    // (whose own methods, such as arg(), are not the table's business). A misspelt or removed key
    // would otherwise show "undefined" on screen.
    function test_namesInUse(data) {
        var text = testSupport.resourceText(data.url)
        verify(text.length > 0, data.url)
        var importPattern = /^\s*\.?import\s+"([^"]+\.js)"\s+as\s+(\w+)/mg
        var imported
        var problems = []
        while ((imported = importPattern.exec(text)) !== null) {
            var url = imported[1].indexOf("qrc:") === 0 ? imported[1] : "qrc:/" + imported[1]
            var alias = imported[2]
            var source = table(url)
            var usePattern = new RegExp("\\b" + alias + "((?:\\.[A-Za-z_$][\\w$]*)+)", "g")
            var use
            while ((use = usePattern.exec(text)) !== null) {
                var parts = use[1].substring(1).split(".")
                var value = source
                for (var i = 0; i < parts.length; ++i) {
                    if (i > 0 && !isRecord(value))
                        break
                    if (!(parts[i] in value)) {
                        problems.push(alias + use[1] + " (" + url + ")")
                        break
                    }
                    value = value[parts[i]]
                }
            }
        }
        compare(problems, [], data.url + " reads names that its tables do not have")
    }

    function test_colours_data() {
        return tableUrls().map(function (url) { return { tag: url, url: url } })
    }

    // Every colour field and every colour text of a table is a colour Qt can draw.
    function test_colours(data) {
        var all = entries(table(data.url), data.url)
        var colours = all.filter(function (entry) {
            return /colou?r$/i.test(entry.path) || /colors\.js$/.test(data.url)
                   || (typeof entry.value === "string" && entry.value.charAt(0) === "#")
        })
        if (/colors\.js$/.test(data.url))
            verify(colours.length > 0)
        var bad = colours.filter(function (entry) {
            return typeof entry.value !== "string" || !testSupport.isColor(entry.value)
        }).map(function (entry) { return entry.path + " = " + entry.value })
        compare(bad, [])
    }

    function test_fontFamilies_data() {
        return tableUrls().map(function (url) { return { tag: url, url: url } })
    }

    // Every font family a table names is one whose font files the build makes: any other would
    // be the machine's fallback, different from one machine to the next.
    function test_fontFamilies(data) {
        var shipped = []
        Object.keys(Config.customFonts).forEach(function (key) {
            shipped = shipped.concat(testSupport.fontFamilies(Config.customFonts[key]))
        })
        verify(shipped.indexOf("Montserrat") >= 0, shipped.join(", "))
        var bad = entries(table(data.url), data.url).filter(function (entry) {
            return /fontFamily$/i.test(entry.path) && shipped.indexOf(entry.value) < 0
        }).map(function (entry) { return entry.path + " = " + entry.value })
        compare(bad, [])
    }

    function test_files_data() {
        return tableUrls().map(function (url) { return { tag: url, url: url } })
    }

    // Every file that a table names by its resource URL is there; pictures can be drawn. (The
    // prefixes of numbered pictures end before their number and are checked with the pictures.)
    function test_files(data) {
        var files = entries(table(data.url), data.url).filter(function (entry) {
            return typeof entry.value === "string" && /^qrc:\/.*\.\w+$/.test(entry.value)
        })
        var bad = []
        files.forEach(function (entry) {
            if (!testSupport.resourceExists(entry.value))
                bad.push(entry.path + " = " + entry.value + " is missing")
            else if (/\.(svg|png|jpe?g)$/.test(entry.value) && !testSupport.imageReadable(entry.value))
                bad.push(entry.path + " = " + entry.value + " cannot be drawn")
        })
        compare(bad, [])
    }

    // Every picture record of a table ({asset, width, height}) names a picture of that design size.
    function test_pictureSizes_data() {
        var rows = []
        tableUrls().forEach(function (url) {
            var visit = function (value, path) {
                if (!isRecord(value))
                    return
                if (typeof value.asset === "string" && typeof value.width === "number" && typeof value.height === "number") {
                    rows.push({ tag: path, record: value })
                    return
                }
                Object.keys(value).forEach(function (key) { visit(value[key], path + "." + key) })
            }
            var source = table(url)
            Object.keys(source).forEach(function (key) { visit(source[key], url + "." + key) })
        })
        verify(rows.length > 200, rows.length)
        return rows
    }

    function test_pictureSizes(data) {
        verify(testSupport.resourceExists(data.record.asset), data.record.asset + " is missing")
        var size = testSupport.imageSize(data.record.asset)
        compare([size.width, size.height], [data.record.width, data.record.height], data.record.asset)
    }

    function test_filesNamedByScreens_data() {
        // The on-screen keyboard's own styles are Qt's.
        return testSupport.interfaceSources().filter(function (url) { return /\.qml$/.test(url) && !/^qrc:\/QtQuick\//.test(url) })
            .map(function (url) { return { tag: url, url: url } })
    }

    // Screens name their pictures, sounds and fonts through the tables only, so that the checks of
    // the tables above cover every file the interface shows.
    function test_filesNamedByScreens(data) {
        var text = testSupport.resourceText(data.url)
        verify(text.length > 0, data.url)
        var pattern = /["'][^"'*\s]*\.(svg|png|jpe?g|gif|bmp|mp3|wav|ttf|otf)["']/g
        var found
        var named = []
        while ((found = pattern.exec(text)) !== null)
            named.push(found[0])
        compare(named, [], data.url + " names files itself")
    }

    function test_recordsFrozen_data() {
        return tableUrls().map(function (url) { return { tag: url, url: url } })
    }

    // Entries are read-only at every depth: a screen that writes one changes nothing for others.
    function test_recordsFrozen(data) {
        var source = table(data.url)
        var open = []
        var visit = function (value, path) {
            if (!isRecord(value))
                return
            if (!Object.isFrozen(value))
                open.push(path)
            Object.keys(value).forEach(function (key) { visit(value[key], path + "." + key) })
        }
        Object.keys(source).forEach(function (key) { visit(source[key], data.url + "." + key) })
        compare(open, [])
    }

    function test_writingARecordChangesNothing() {
        var record = Config.UIScreen
        var before = record.HomeScreen
        try {
            record.HomeScreen = "Elsewhere"
        } catch (error) {
        }
        compare(Config.UIScreen.HomeScreen, before)
    }

    // Screens tell states apart by their values: two states with one value would be one state.
    function test_stateTablesAreDistinct_data() {
        return [ { tag: "UIScreen" }, { tag: "screenStates" }, { tag: "boardScreenStates" } ]
    }

    function test_stateTablesAreDistinct(data) {
        var states = Config[data.tag]
        var values = Object.keys(states).map(function (key) { return states[key] })
        verify(values.length > 1)
        values.forEach(function (value) {
            verify(typeof value === "string" && value.length > 0, data.tag)
            compare(values.indexOf(value), values.lastIndexOf(value), data.tag + " has " + value + " twice")
        })
        compare(Config.UIScreen.HomeScreen, "HomeScreen", "the main window starts on it")
    }

    // Texts: non-empty, with a prefix that tells their use, placeholders in order, the product
    // and the hub named as the user knows them.
    function test_strings() {
        var prefixes = /^(BODY|BUTTON|DEFAULT|FILE_SIZE_DIALOG|IMAGE|LABEL|PLACEHOLDER|SHORCUT_LIST|TEXT|TEXTFIELD|UPDATE|PAGE|SUBTITLE|TITLE)_/
        var keys = Object.keys(Strings)
        verify(keys.length > 0)
        var bad = keys.filter(function (key) {
            var text = Strings[key]
            return typeof text !== "string" || text.length === 0 || !prefixes.test(key)
                   || (text.indexOf("%2") >= 0 && text.indexOf("%1") < 0)
        })
        compare(bad, [])
        verify(Strings.LABEL_FEEDBACK.indexOf("Tessary Workspace") >= 0)
        verify(/^Thank you for your feedback!/.test(Strings.LABEL_FEEDBACK))
        verify(/\.$/.test(Strings.LABEL_FEEDBACK))
        verify(/@/.test(Strings.PLACEHOLDER_EMAIL) && /@/.test(Strings.PLACEHOLDER_EMAIL_TO))
        // An unfilled placeholder shows itself; filled it disappears.
        compare(Strings.TEXT_LOGIN_ERROR_CODE.arg(401), "Login Error - Code 401")
    }

    // The fields the shared button reads from every style record.
    function test_buttonStyles_data() {
        return ["ButtonPrimary", "ButtonSecondary", "ButtonOutline_1", "ButtonOutline_2", "ButtonError"]
            .map(function (name) { return { tag: name } })
    }

    function test_buttonStyles(data) {
        var style = Items[data.tag]
        var numbers = ["radius", "height", "fontSize", "lineHeight", "letterSpacing", "rowSpacing", "xMargin", "yMargin"]
        numbers.forEach(function (field) { verify(typeof style[field] === "number", data.tag + "." + field) })
        compare(style.fontFamily, "Montserrat")
        verify(testSupport.resourceExists(style.spinningSourceFile))
        ;["enabledState", "pressedState", "disabledState"].forEach(function (name) {
            var record = style[name]
            ;["backgroundColor", "textColor", "borderColor"].forEach(function (field) {
                verify(testSupport.isColor(record[field]), data.tag + "." + name + "." + field)
            })
            compare(record.opacity, 1)
            verify(record.borderWidth >= 1, data.tag + "." + name + ".borderWidth")
        })
        verify(!Qt.colorEqual(style.enabledState.backgroundColor, style.pressedState.backgroundColor),
               "a press shows")
    }

    function test_math_data() {
        return [
            { tag: "toHex(0)", value: Maths.toHex(0), expected: "0x0000" },
            { tag: "toHex(10)", value: Maths.toHex(10), expected: "0x000a" },
            { tag: "toHex(255)", value: Maths.toHex(255), expected: "0x000ff" },
            { tag: "toHex(300)", value: Maths.toHex(300), expected: "0x00012c" }
        ]
    }

    function test_math(data) {
        compare(data.value, data.expected)
    }

    function test_angles() {
        fuzzyCompare(Maths.radians(180), Math.PI, 1e-12)
        fuzzyCompare(Maths.degrees(Math.PI / 2), 90, 1e-12)
        fuzzyCompare(Maths.degrees(Maths.radians(37)), 37, 1e-12)
    }
}
