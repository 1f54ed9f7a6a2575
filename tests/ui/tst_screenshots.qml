import QtQuick 2.15
import QtTest 1.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items

// Pictures of the home window at 1920 x 1080 for a person to look at. They are written under
// the build directory (test-screenshots/) and their paths printed.
Item {
    // Widgets and layouts made here find the window by this name, as the screens do.
    property alias mainWindow: testCase.win

    MainWindowTestCase {
        id: testCase
        name: "Screenshots"

        property string folder: testSupport.screenshotFolder

        function initTestCase() {
            verify(folder !== "", "TESSARY_SCREENSHOT_DIR is not set")
            verify(testSupport.makeFolder(folder))
        }

        function init() {
            openMainWindow()
        }

        function shoot(name) {
            wait(150)
            waitForRendering(win.contentItem, 2000)
            var image = grabImage(win.contentItem)
            compare(image.width, win.contentItem.width)
            var path = folder + "/" + name + ".png"
            image.save(path)
            verify(testSupport.resourceExists(path), path)
            testSupport.announce("Screenshot: " + path)
        }

        function loginErrorScreen() {
            win.uiScreen = "ConnectionErrorScreen"
            var screen = loginErrorComponent.createObject(win.contentItem, { z: 600 })
            screen.show()
            tryCompare(screen, "enabled", true)
            return screen
        }

        function test_1_splash() {
            compare(win.width, 1921)
            compare(win.height, 1081)
            shoot("home-1-splash")
        }

        function test_2_loginError() {
            hubConnectionManager.loginError(503)
            tryCompare(win.hubLoginComponent.hubLogin, "visible", false)
            loginErrorScreen()
            shoot("home-2-login-error")
        }

        function test_3_exitConfirmation() {
            signIn()
            var screen = loginErrorScreen()
            mouseClick(findChild(screen, "exitOption"))
            verify(screen.exitAlert !== null)
            shoot("home-3-exit-confirmation")
        }

        function test_4_workspaceFull() {
            signIn()
            win.hubWorkspacesScreenComponent.openWorkspace("ws-1")
            hubConnectionManager.workspaceFull("ws-1")
            var message = messagesIn(win.hubWorkspacesScreenComponent)[0]
            tryCompare(message, "enabled", true)
            shoot("home-4-workspace-full")
        }

        function test_5_addressPanel() {
            signIn()
            win.showIPs()
            shoot("home-5-address-panel")
        }

        function test_6_widgets() {
            signIn()
            var gallery = galleryComponent.createObject(win.contentItem, { z: 600 })
            var field = gallery.errorField
            field.errorText = "This is your Workspace ID. You cannot connect to your own Workspace."
            shoot("home-6-widgets")
            gallery.destroy()
        }

        Component {
            id: loginErrorComponent
            HubInternetConnectionScreen {
                headerTextLabel: qsTr(Strings.TEXT_LOGIN_ERROR_HEADER)
                bodyTextLabel: qsTr(Strings.TEXT_LOGIN_ERROR)
                buttonText: qsTr(Strings.BUTTON_RETRY)
            }
        }

        Component {
            id: galleryComponent
            Rectangle {
                property alias errorField: errorField
                anchors.fill: parent
                color: "transparent"

                Image {
                    x: Units.dp(108); y: Units.dp(108)
                    width: Units.dp(Assets.ICON.width); height: Units.dp(Assets.ICON.height)
                    sourceSize: Qt.size(width, height)
                    source: Assets.ICON.asset
                }

                Column {
                    x: Units.dp(108); y: Units.dp(300)
                    spacing: Units.dp(24)
                    Row {
                        spacing: Units.dp(24)
                        Repeater {
                            model: ["ButtonPrimary", "ButtonSecondary", "ButtonOutline_1", "ButtonOutline_2", "ButtonError"]
                            HubButton {
                                width: Units.dp(200); height: Units.dp(48)
                                textValue: modelData
                                backgroundColor: Items[modelData].enabledState.backgroundColor
                                borderColor: Items[modelData].enabledState.borderColor
                                textColor: Items[modelData].enabledState.textColor
                                borderWidth: Items[modelData].enabledState.borderWidth
                            }
                        }
                    }
                    Row {
                        spacing: Units.dp(24)
                        HubButton { width: Units.dp(200); height: Units.dp(48); textValue: qsTr(Strings.BUTTON_NEW_WS); leftIconSource: Assets.ICON_ADD_PRESSED_MENU.asset }
                        HubButton { width: Units.dp(200); height: Units.dp(48); spinning: true }
                        HubButton { width: Units.dp(200); height: Units.dp(48); textValue: qsTr(Strings.BUTTON_SEND); enabled: false }
                        HubHomeScreenOptionButton { textLabel: qsTr(Strings.BUTTON_EXIT_APP); sourceFile: Assets.BUTTON_MAIN_EXIT.asset }
                    }
                    Row {
                        spacing: Units.dp(48)
                        HubTextfield { labelText: qsTr(Strings.TEXTFIELD_HUB_ID); boldLabel: true; value: "1234567" }
                        HubTextfield { id: errorField; labelText: qsTr(Strings.TEXTFIELD_HUB_ID); placeholderText: qsTr(Strings.PLACEHOLDER_ENTER_HUB_ID_CONNECT); errorTextAlignment: Text.AlignLeft }
                        HubFormField { labelText: qsTr(Strings.TEXTFIELD_NAME); placeholderText: qsTr(Strings.PLACEHOLDER_NAME) }
                    }
                    Rectangle {
                        width: Units.dp(520); height: Units.dp(120)
                        color: "white"
                        HubListView {
                            x: Units.dp(24); y: Units.dp(20)
                            descriptionText: qsTr(Strings.LABEL_VIDEO_RESOLUTION)
                            boldLabel: true
                            model: ["1280x720", "1920x1080"]
                            currentValue: "1920x1080"
                            comboIconSource: Assets.ICON_WEBCAM_NORMAL.asset
                        }
                    }
                    Flow {
                        width: Units.dp(1700)
                        spacing: Units.dp(16)
                        Repeater {
                            model: Object.keys(Assets).filter(function (key) {
                                return typeof Assets[key] === "object" && Assets[key].width <= 60 && Assets[key].height <= 60
                            })
                            Image {
                                width: Units.dp(Assets[modelData].width); height: Units.dp(Assets[modelData].height)
                                sourceSize: Qt.size(width, height)
                                source: Assets[modelData].asset
                            }
                        }
                    }
                }
            }
        }
    }
}
