import QtQuick 2.15
import QtTest 1.15
import "qrc:/assets.js" as Assets
import "qrc:/config-hub.js" as Config
import "qrc:/config-hub-splashloading.js" as ConfigSplash
import "qrc:/config-hub-listview.js" as ConfigListView
import "qrc:/config-hub-homescreen-updateavailable.js" as ConfigUpdate

// Every picture, sound and font that the tables name is in the resources, at its design size.
TestCase {
    name: "Assets"

    function records() {
        return Object.keys(Assets).filter(function (key) { return typeof Assets[key] === "object" })
    }

    function test_table() {
        compare(Object.keys(Assets).length, 215)
        compare(records().length, 212)
        compare(Assets.FILE_BACKGROUND_NAME, "qrc:/assets/hub-background-")
        compare(Assets.FILE_BACKGROUND_EXTENSION, ".jpg")
        compare(Assets.SOUND_RINGTONE, "qrc:/assets/voip_ringtone_long.mp3")
        compare(Assets.BACKGROUND_IMAGE, { asset: "qrc:/assets/workspace-bg.svg", width: 1920, height: 1080 })
        compare(Assets.ICON_INNER, { asset: "qrc:/assets/spinner-primary.svg", width: 200, height: 200 })
        compare(Assets.ICON_SPINNER, { asset: "qrc:/assets/spinner.svg", width: 24, height: 24 })
        compare(Assets.BUTTON_MAIN_EXIT, { asset: "qrc:/assets/ic-exit.svg", width: 24, height: 24 })
        compare([Assets.ICON.width, Assets.ICON.height], [328, 80])
        compare([Assets.ICON_LARGE.width, Assets.ICON_LARGE.height], [730, 228])
        compare([Assets.ICON_DARK.width, Assets.ICON_DARK.height], [328, 80])
        compare([Assets.ICON_ATTACH_IMAGE.width, Assets.ICON_ATTACH_IMAGE.height], [459, 459])
        verify(/\/tessary-workspace-logo\.svg$/.test(Assets.ICON.asset))
        verify(/\/tessary-workspace-logo-large\.svg$/.test(Assets.ICON_LARGE.asset))
        verify(/\/tessary-workspace-logo-dark\.svg$/.test(Assets.ICON_DARK.asset))
        var brand = Assets.ICON.asset.replace(/[^\/]*$/, "")
        compare(Assets.ICON_LARGE.asset.replace(/[^\/]*$/, ""), brand)
        compare(Assets.BUTTON_ACTION_MENU_EXIT.asset.replace(/[^\/]*$/, ""), brand)
        verify(/^qrc:\/components\/assets\//.test(Assets.ICON_MENU_BOLD_NORMAL.asset))
    }

    function test_picture_data() {
        return records().map(function (key) { return { tag: key, record: Assets[key] } })
    }

    function test_picture(data) {
        var record = data.record
        verify(Object.isFrozen(record))
        verify(/^qrc:\/.*\.svg$/.test(record.asset), record.asset)
        verify(testSupport.resourceExists(record.asset), record.asset + " is missing")
        var size = testSupport.imageSize(record.asset)
        compare(size.width, record.width, record.asset)
        compare(size.height, record.height, record.asset)
        verify(testSupport.imageReadable(record.asset), record.asset + " cannot be drawn")
    }

    function test_otherFiles_data() {
        var rows = []
        for (var i = 0; i <= 8; ++i)
            rows.push({ tag: "background " + i, url: Assets.FILE_BACKGROUND_NAME + i + Assets.FILE_BACKGROUND_EXTENSION, picture: true })
        rows.push({ tag: "splash logo of the splash table", url: ConfigSplash.logoImage.source, picture: true })
        rows.push({ tag: "spinner of the splash table", url: ConfigSplash.animatedImage.source, picture: true })
        rows.push({ tag: "drop-down arrow", url: ConfigListView.button.source, picture: true })
        rows.push({ tag: "update warning", url: ConfigUpdate.warningImage.source, picture: true })
        rows.push({ tag: "button spinner", url: Config.hubButton.spinningSourceFile, picture: true })
        rows.push({ tag: "ringtone", url: Assets.SOUND_RINGTONE, picture: false })
        return rows
    }

    function test_otherFiles(data) {
        verify(testSupport.resourceExists(data.url), data.url)
        if (data.picture)
            verify(testSupport.imageReadable(data.url), data.url)
        else
            verify(testSupport.resourceSize(data.url) > 10000, "the ringtone is too short")
    }

    function test_fonts_data() {
        return [
            { tag: "Light", url: Config.customFonts.montserratLightFontFile },
            { tag: "Regular", url: Config.customFonts.montserratRegularFontFile },
            { tag: "SemiBold", url: Config.customFonts.montserratSemiBoldFontFile }
        ]
    }

    // One family, three weights, so that screens can ask for "Montserrat" and a weight.
    function test_fonts(data) {
        verify(testSupport.resourceExists(data.url))
        compare(testSupport.fontFamilies(data.url), ["Montserrat"])
        compare(testSupport.fontStyle(data.url), data.tag)
    }
}
