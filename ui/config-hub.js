.pragma library

// State tables and layout records of the hub screens. Sizes are design pixels.

// Not read: screens name new workspaces with Strings.DEFAULT_WS_NAME.
var defaultWorkspaceName = "Untitled Workspace"

// Values of the main window's uiScreen.
var UIScreen = Object.freeze({
    HomeScreen: "HomeScreen",
    CommunicationScreen: "CommunicationScreen",   // loading a workspace or a call
    ConnectionErrorScreen: "ConnectionErrorScreen"
})

// Which overlay lies on the home screen.
var screenStates = Object.freeze({
    unused: "unused",
    initial: "initial",
    updateAlert: "updateAlert",
    updateForcedAlert: "updateForcedAlert",
    workspaces: "workspaces",
    joining: "join",
    calling: "call",
    settings: "settings",
    invite: "invite",
    feedback: "feedback"
})

// Which overlay lies on the board host.
var boardScreenStates = Object.freeze({
    unused: "unused",
    initial: "initial",
    settings: "settings",
    feedback: "feedback",
    workspaces: "workspaces",
    invite: "invite",
    calling: "calling",
    newWorkspace: "newWorkspace",
    saveWorkspace: "saveWorkspace",
    error: "error"
})

var customFonts = Object.freeze({
    montserratLightFontFile: "qrc:/Montserrat-Light.ttf",
    montserratRegularFontFile: "qrc:/Montserrat-Regular.ttf",
    montserratSemiBoldFontFile: "qrc:/Montserrat-SemiBold.ttf"
})

var homeBackgroundAnimation = Object.freeze({
    filePrefix: "qrc:/assets/hub-background-",
    fileExtension: ".jpg",
    duration: 2000,      // ms, cross-fade
    transition: 32000,   // ms between pictures
    numFiles: 8
})

var hubButton = Object.freeze({
    radius: 50, borderWidth: 1, height: 24, fontFamily: "Montserrat", fontSize: 14, lineHeight: 24, letterSpacing: 1,
    spinningSourceFile: "qrc:/assets/spinner.svg", spinningSourceWidth: 20, spinningSourceHeight: 20,
    spinningWidth: 24, spinningHeight: 24
})

var darkOverlay = Object.freeze({ color: "#18181c", opacity: 0.6 })

// Action buttons of the bottom bar's action menu.
var placedCallSecondaryBarButton = Object.freeze({
    width: 100, height: 80, buttonWidth: 60, buttonHeight: 60, buttonRadius: 30, backgroundColor: "transparent",
    labelTopMargin: 8, labelWidth: 60, labelHeight: 20, labelFontSize: 10, labelLetterSpacing: 0.5, labelColor: "#ffffff"
})

var splashText = Object.freeze({ bottomMargin: 214, spacing: 13, fontSize: 22, letterSpacing: 1, lineHeight: 24, height: 24,
                                 color: "#ffffff" })
var connectCall = Object.freeze({ titleTopMargin: 108, titleLeftMargin: 108, titleFontSize: 72, fieldWidth: 464, fieldHeight: 49,
                                  fieldLeftMargin: 728, fieldTopMargin: 474, buttonWidth: 200, buttonHeight: 48, buttonTopMargin: 78 })
var joinWorkspace = Object.freeze({ titleTopMargin: 108, titleLeftMargin: 108, titleFontSize: 72, subtitleTopMargin: 202,
                                    subtitleFontSize: 20, fieldWidth: 486, fieldTopMargin: 507, buttonWidth: 200, buttonHeight: 48,
                                    buttonTopMargin: 638, expandedLeftMargin: 518, expandDuration: 700 })
var joiningWorkspace = Object.freeze({ textTopMargin: 515, fontSize: 24, spinnerSize: 48, cancelTopMargin: 48,
                                       cancelWidth: 120, cancelHeight: 48 })
var joiningError = Object.freeze({ textColor: "#ffffff", fontSize: 24, buttonWidth: 150, buttonHeight: 48, buttonTopMargin: 48 })
var initError = Object.freeze({ headerTopMargin: 420, bodyTopMargin: 450, fontSize: 24, buttonTopMargin: 48, buttonHeight: 48,
                                buttonMinimumWidth: 150 })
var callButtonsPanel = Object.freeze({ width: 240, height: 72, radius: 14, spacing: 50, horizontalOffset: 28, color: "#18181c", opacity: 0.85,
                                      bottomMargin: 96, bottomMarginInWindow: 24 })
var callButtonsPanelButton = Object.freeze({ micWidth: 24, micHeight: 24, hangupWidth: 36, hangupHeight: 24,
                                             cameraWidth: 24, cameraHeight: 24 })
var placedCallBoardLabel = Object.freeze({ fontSize: 36, bold: true, color: "#ffffff", topMargin: 372 })
var placedCallRoomIdLabel = Object.freeze({ fontSize: 24, color: "#ffffff", topMargin: 407 })
var placedCallBottomBar = Object.freeze({ height: 72, bottomMargin: 96, color: "#181d30", opacity: 0.85, radius: 14 })
var placedCallBottomBarButton = Object.freeze({ width: 48, height: 48, iconWidth: 24, iconHeight: 24 })
var placedCallSecondaryBarGroup = Object.freeze({ columns: 3, rows: 2, topMargin: 12, spacing: 12, radius: 14,
                                                  color: "#18181c", opacity: 0.85 })
var localVideoView = Object.freeze({ width: 320, height: 180, rightMargin: 24, bottomMargin: 96, radius: 4,
                                     borderColor: "#ffffff", borderWidth: 2 })
var confirmationJoin = Object.freeze({ width: 500, height: 290, radius: 8, fontSize: 16, buttonWidth: 184, buttonHeight: 48 })
var incomingCall = Object.freeze({ width: 600, height: 360, radius: 14, color: "#181d30", opacity: 0.95, nameFontSize: 36,
                                   idFontSize: 24, textFontSize: 24, buttonSize: 60, buttonSpacing: 96 })
var callingError = Object.freeze({ textColor: "#ffffff", fontSize: 24, timeout: 2000 })
var placedCallContainer = Object.freeze({ width: 420, height: 300, rightMargin: 15, bottomMargin: 63, radius: 8,
                                          maximizedPanelSize: 72, maximizedPanelLeftMargin: 36, maximizedPanelBottomMargin: 96 })

// The pauses before signing in again after a lost connection, in milliseconds, one more with
// each loss in a row (the last repeats): the XMPP keep-alive's time-out and interval, then the
// connectivity check's period ("net/checkConnectionPeriod").
var connectionRetryDelaysMs = Object.freeze([5000, 15000, 30000])
