import QtQuick 2.15
import QtTest 1.15
import "qrc:/strings.js" as Strings
import "qrc:/colors.js" as Colors
import "qrc:/items.js" as Items
import "qrc:/constants.js" as Constants
import "qrc:/math.js" as Maths
import "qrc:/config-hub.js" as Config
import "qrc:/config-hub-splashloading.js" as ConfigSplash
import "qrc:/config-hub-errormessage.js" as ConfigErrorMessage
import "qrc:/config-hub-textfield.js" as ConfigTextfield
import "qrc:/config-hub-listview.js" as ConfigListView
import "qrc:/config-hub-homescreen-updateavailable.js" as ConfigUpdate

// The shared tables: their verbatim values, their size and that their records cannot change.
TestCase {
    name: "Tables"

    function ownKeys(table) {
        return Object.keys(table).filter(function (key) { return typeof table[key] !== "function" && key.charAt(0) !== "_" })
    }

    function test_strings_data() {
        return [
            { tag: "BUTTON_AUDIO_VIDEO", value: "Audio and Video" },
            { tag: "BUTTON_BACK_HOME", value: "Back to home" },
            { tag: "BUTTON_CANCEL", value: "Cancel" },
            { tag: "BUTTON_EXIT_APP", value: "Exit Workspace" },
            { tag: "BUTTON_HUB_INFO", value: "Workspace info" },
            { tag: "BUTTON_NEW_WS", value: "Start session" },
            { tag: "BUTTON_OK", value: "OK" },
            { tag: "BUTTON_PROXY", value: "Proxy" },
            { tag: "BUTTON_RETRY", value: "Retry" },
            { tag: "BUTTON_WSS", value: "Saved sessions" },
            { tag: "DEFAULT_WS_NAME", value: "Untitled workspace" },
            { tag: "LABEL_CONFIG_PROXY", value: "Configuring proxy…" },
            { tag: "LABEL_EXIT_APP", value: "Are you sure\r\nyou want to exit Workspace?" },
            { tag: "LABEL_LOADING", value: "Loading..." },
            { tag: "LABEL_MANAGE_HUB", value: "Settings" },
            { tag: "LABEL_QUIT_SARVIK", value: "Quit Workspace" },
            { tag: "LABEL_SOFTWARE_VERSION", value: "Software version" },
            { tag: "LABEL_TIME_ZONE", value: "Time Zone" },
            { tag: "PLACEHOLDER_SETTINGS_HUB_NAME", value: "Enter a Workspace name" },
            { tag: "TEXT_FEEDBACK_EMAIL_ERROR", value: "That email address doesn't look right, please check and try again" },
            { tag: "TEXT_FEEDBACK_ERROR_FORM", value: "We have not been able to submit your comment, please try again" },
            { tag: "TEXT_FEEDBACK_MIN_CHARS_FORM", value: "Your comment must contain at least '%1' characters" },
            { tag: "TEXT_LOGIN_ERROR", value: "We are unable to connect with our servers, please try again" },
            { tag: "TEXT_LOGIN_ERROR_CODE", value: "Login Error - Code %1" },
            { tag: "TEXT_LOGIN_ERROR_HEADER", value: "There's been a problem…" },
            { tag: "TEXT_PROXY_ERROR", value: "We are unable to connect with our servers, please check your newtork connection or proxy and try again." },
            { tag: "TEXT_PROXY_ERROR_HEADER", value: "There's been a problem with this Workspace's proxy configuration" },
            { tag: "TEXTFIELD_SETTINGS_HUB_ID", value: "Workspace ID" },
            { tag: "TEXTFIELD_SETTINGS_HUB_NAME", value: "Workspace name" },
            { tag: "BUTTON_RENAME (declared twice, the last counts)", key: "BUTTON_RENAME", value: "Rename" },
            { tag: "LABEL_WAITING_APPROVAL (declared twice, the last counts)", key: "LABEL_WAITING_APPROVAL", value: "Waiting on approval…" }
        ]
    }

    function test_strings(data) {
        compare(Strings[data.key || data.tag], data.value)
    }

    function test_stringTable() {
        var keys = ownKeys(Strings)
        compare(keys.length, 292)
        var prefixes = /^(BODY|BUTTON|DEFAULT|FILE_SIZE_DIALOG|IMAGE|LABEL|PLACEHOLDER|SHORCUT_LIST|TEXT|TEXTFIELD|UPDATE|PAGE|SUBTITLE|TITLE)_/
        for (var i = 0; i < keys.length; ++i) {
            verify(typeof Strings[keys[i]] === "string" && Strings[keys[i]].length > 0, keys[i])
            verify(prefixes.test(keys[i]), keys[i])
        }
        // The product speaks of itself by its name, and of the hub as "Workspace".
        verify(Strings.LABEL_FEEDBACK.indexOf("Tessary Workspace") >= 0)
        verify(/^Thank you for your feedback!/.test(Strings.LABEL_FEEDBACK))
        verify(/\.$/.test(Strings.LABEL_FEEDBACK))
        verify(/@/.test(Strings.PLACEHOLDER_EMAIL) && /@/.test(Strings.PLACEHOLDER_EMAIL_TO))
        // An unfilled placeholder shows itself; filled it disappears.
        compare(Strings.TEXT_LOGIN_ERROR_CODE.arg(401), "Login Error - Code 401")
    }

    function test_colors_data() {
        return [
            { tag: "itemPrimaryColor", value: "#ffd100" }, { tag: "itemSecondaryColor", value: "#ffffff" },
            { tag: "itemThirdColor", value: "#ec3c5d" }, { tag: "textPrimaryColor", value: "#ffffff" },
            { tag: "textSecondaryColor", value: "#2c2c38" }, { tag: "textThirdColor", value: "#a0a0a8" },
            { tag: "viewBackgroundPrimaryColor", value: "#18181c" }, { tag: "viewBackgroundSecondaryColor", value: "#ffffff" },
            { tag: "buttonWSBorderColor", value: "#a0a0a8" }, { tag: "buttonWSPrimaryBGColor", value: "#ffffff" },
            { tag: "buttonWSSecondaryBGColor", value: "#f5f5f5" }, { tag: "grey_light_3", value: "#e6e6e6" },
            { tag: "grey_light_1", value: "#acacac" }, { tag: "accent_yellow", value: "#ffd100" },
            { tag: "yellow_dark", value: "#ebab00" }, { tag: "dark", value: "#181d30" },
            { tag: "dark_secondary", value: "#262a3b" }, { tag: "white", value: "white" },
            { tag: "error_red", value: "#f32900" }, { tag: "error_red_dark", value: "#d12300" },
            { tag: "settingsSelectorColor", value: "#ffd100" }
        ]
    }

    function test_colors(data) {
        compare(Colors[data.tag], data.value)
    }

    function test_colorTable() {
        compare(ownKeys(Colors).length, 21)
    }

    function test_buttonStyles_data() {
        return [
            { tag: "ButtonPrimary", enabled: ["#ffd100", "#181d30", "#ffd100"], pressed: ["#ebab00", "#181d30", "#ebab00"], border: 1 },
            { tag: "ButtonSecondary", enabled: ["#262a3b", "white", "#262a3b"], pressed: ["#181d30", "white", "#181d30"], border: 1 },
            { tag: "ButtonOutline_1", enabled: ["#262a3b", "white", "#262a3b"], pressed: ["#181d30", "white", "#181d30"], border: 1 },
            { tag: "ButtonOutline_2", enabled: ["#181d30", "white", "white"], pressed: ["white", "#181d30", "white"], border: 2 },
            { tag: "ButtonError", enabled: ["#f32900", "white", "#f32900"], pressed: ["#d12300", "white", "#d12300"], border: 1 }
        ]
    }

    function test_buttonStyles(data) {
        var style = Items[data.tag]
        compare(style.radius, 4)
        compare(style.height, 24)
        compare(style.fontSize, 14)
        compare(style.lineHeight, 24)
        compare(style.letterSpacing, 1)
        compare(style.rowSpacing, 8)
        compare(style.xMargin, 0)
        compare(style.yMargin, 0)
        compare(style.fontFamily, "Montserrat")
        compare(style.spinningSourceFile, "qrc:/assets/spinner.svg")
        var states = { enabledState: data.enabled, pressedState: data.pressed, disabledState: ["#acacac", "#e6e6e6", "#acacac"] }
        for (var name in states) {
            var record = style[name]
            compare([record.backgroundColor, record.textColor, record.borderColor], states[name], data.tag + "." + name)
            compare(record.opacity, 1)
            compare(record.borderWidth, data.border)
            verify(Object.isFrozen(record))
        }
        verify(Object.isFrozen(style))
    }

    function test_items() {
        compare(ownKeys(Items).length, 31)
        compare(Items.ButtonsTextBold, true)
        compare(Items.TextfieldMain.titleColor, "white")
        compare(Items.TextfieldMain.placeholderColor, "#acacac")
        compare(Items.TextfieldMain.lineSeparatorColor, "white")
        compare(Items.darkOverlay.color, "#090c17")
        compare(Items.darkOverlay.opacity, 0.8)
        compare(Items.menuOverlay.color, "#181d30")
        compare(Items.menuOverlay.opacity, 0.7)
        compare(Items.progressBar.color, "#ffd100")
        compare(Items.bottomMenuLine.color, "#ffd100")
        compare(Items.verticalSelector.color, "#ffd100")
        var screens = ["wsButtonDocument", "wsButton", "wsPieMenu", "wsBoardsMenu", "wsBoardList", "wsBoardItem",
                       "wsGotoFloatingMenu", "wsTopLeftItems", "wsBoardFloatingMenu", "documentPanel", "documentPreview",
                       "documentList", "documentWindow", "documentPresentInvite", "documentShare", "downloadAsPdf",
                       "pdfSelectBox", "sendPdfTetxfield", "wssScreen"]
        for (var i = 0; i < screens.length; ++i)
            verify(Object.isFrozen(Items[screens[i]]), screens[i])
    }

    function test_constants() {
        compare(Constants.FEEDBACK_FORM_MIN_LENGTH, 1)
    }

    function test_configHub() {
        compare(Config.defaultWorkspaceName, "Untitled Workspace")
        compare(Config.UIScreen, { HomeScreen: "HomeScreen", CommunicationScreen: "CommunicationScreen",
                                   ConnectionErrorScreen: "ConnectionErrorScreen" })
        compare(Config.screenStates, { unused: "unused", initial: "initial", updateAlert: "updateAlert",
                                       updateForcedAlert: "updateForcedAlert", workspaces: "workspaces", joining: "join",
                                       calling: "call", settings: "settings", invite: "invite", feedback: "feedback" })
        var boardStates = ["unused", "initial", "settings", "feedback", "workspaces", "invite", "calling", "newWorkspace",
                           "saveWorkspace", "error"]
        compare(Object.keys(Config.boardScreenStates).length, boardStates.length)
        for (var i = 0; i < boardStates.length; ++i)
            compare(Config.boardScreenStates[boardStates[i]], boardStates[i])
        compare(Config.customFonts, { montserratLightFontFile: "qrc:/Montserrat-Light.ttf",
                                      montserratRegularFontFile: "qrc:/Montserrat-Regular.ttf",
                                      montserratSemiBoldFontFile: "qrc:/Montserrat-SemiBold.ttf" })
        compare(Config.homeBackgroundAnimation, { filePrefix: "qrc:/assets/hub-background-", fileExtension: ".jpg",
                                                  duration: 2000, transition: 32000, numFiles: 8 })
        compare(Config.hubButton, { radius: 50, borderWidth: 1, height: 24, fontFamily: "Montserrat", fontSize: 14,
                                    lineHeight: 24, letterSpacing: 1, spinningSourceFile: "qrc:/assets/spinner.svg",
                                    spinningSourceWidth: 20, spinningSourceHeight: 20, spinningWidth: 24, spinningHeight: 24 })
        compare(Config.darkOverlay, { color: "#18181c", opacity: 0.6 })
        var records = ["customFonts", "homeBackgroundAnimation", "hubButton", "darkOverlay", "placedCallSecondaryBarButton",
                       "splashText", "connectCall", "joinWorkspace", "joiningWorkspace", "joiningError", "initError",
                       "callButtonsPanel", "callButtonsPanelButton", "placedCallBoardLabel", "placedCallRoomIdLabel",
                       "placedCallBottomBar", "placedCallBottomBarButton", "placedCallSecondaryBarGroup", "localVideoView",
                       "confirmationJoin", "incomingCall", "callingError", "placedCallContainer"]
        compare(records.length, 23)
        compare(ownKeys(Config).length, 23 + 4)
        for (i = 0; i < records.length; ++i)
            verify(Object.isFrozen(Config[records[i]]), records[i])
    }

    function test_widgetTables() {
        compare(ConfigSplash.screen.backgroundColor, "transparent")
        compare([ConfigSplash.logoImage.width, ConfigSplash.logoImage.height, ConfigSplash.logoImage.source], [84, 60, "qrc:/icon.svg"])
        compare(ConfigSplash.animatedImage, { width: 200, height: 200, verticalCenterOffset: 5, source: "qrc:/assets/inner.svg",
                                              loopDuration: 500 })
        compare(ConfigSplash.animatedClose.duration, 100)
        compare(ConfigSplash.presenting.loops, 1)
        compare(ConfigErrorMessage.textLabel, { topMargin: 459, height: 72, letterSpacing: 1, fontSize: 24, color: "#ffffff" })
        compare(ConfigErrorMessage.button, { topMargin: 48, minimumWidth: 150, widthMargin: 10, height: 48 })
        compare(ConfigErrorMessage.loginErrorMessages, { textColor: "#ffffff", buttonColor: "#2970db", fontSize: 24,
                                                         loginErrorMessage: "Login Error - Code: %1", buttonText: "Retry" })
        compare(ConfigTextfield.formLabel, { height: 24, fontSize: 14, color: "white" })
        compare(ConfigTextfield.formTextfield.fontFamily, "NotoSans")
        compare(ConfigTextfield.formTextfield.placeholderColor, "#a0a0a8")
        compare(ConfigTextfield.formErrorBox, { width: 464, height: 24, color: "#ec3c5d", textColor: "white", textRightMargin: 6,
                                                fontSize: 12, letterSpacing: 0.5, topMargin: 3 })
        compare(ConfigListView.list, { height: 77, width: 464 })
        compare(ConfigListView.button.source, "qrc:/assets/ic-dropdown.svg")
        compare(ConfigUpdate.rectangle, { topMargin: 800, leftMargin: 400, width: 900, height: 48, color: "#f5a623", radius: 6,
                                          opacity: 1, opacityPressed: 0.75 })
        compare(ConfigUpdate.text.text, "<b>Version %1 is now available.</b> For the best performance, please ensure this Hub has the latest version installed. <b>Download now</b>")
    }

    // Entries are read-only: a screen that writes one changes nothing.
    function test_recordsAreFrozen() {
        var record = Config.UIScreen
        try {
            record.HomeScreen = "Elsewhere"
        } catch (error) {
        }
        compare(Config.UIScreen.HomeScreen, "HomeScreen")
        verify(Object.isFrozen(Config.screenStates))
        verify(Object.isFrozen(Items.ButtonPrimary.enabledState))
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
