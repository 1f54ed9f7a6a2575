import QtQuick 2.15
import Hub 1.0
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/items.js" as Items
import "qrc:/config-hub.js" as ConfigHub
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config

// The buttons at the top right of the workspace screen: the call going on (while its view is
// minimized), a new video call, and the sharing panel below them.
Item {
    id: panel

    // Set by the workspace screen.
    property var whiteboard: null
    property var workspaceModel: null
    property bool showingMenu: false
    property bool callViewMinimized: false
    property var boardHost: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.hubBoardComponent : null

    readonly property var hcm: typeof hubConnectionManager !== "undefined" ? hubConnectionManager : null
    readonly property var canvasManager: typeof CANVAS_MANAGER !== "undefined" ? CANVAS_MANAGER : null
    readonly property int callStatus: hcm ? hcm.callStatus : -1
    readonly property bool callConnected: callStatus === ConnectionManager.CALL_STATUS_CONNECTED
    readonly property bool placingCall: callStatus === ConnectionManager.CALL_STATUS_CALLING
                                        || callStatus === ConnectionManager.CALL_STATUS_CONNECTING
    readonly property int inviteStatus: hcm && hcm.workspaceInviteStatus !== undefined ? hcm.workspaceInviteStatus : -1
    readonly property bool shareBusy: inviteStatus === ConnectionManager.WORKSPACE_STATUS_INVITE_SEARCHING
                                      || inviteStatus === ConnectionManager.WORKSPACE_STATUS_INVITE_REQUESTING
                                      || shareView.exportBusy
    readonly property alias shareView: shareView

    signal restoreCallView()
    signal sharePanelOpened()
    signal inviteClicked()

    width: buttons.width
    height: Units.dp(35)
    enabled: !(canvasManager && canvasManager.locked)

    onShowingMenuChanged: {
        if (showingMenu) {
            shareView.open()
            sharePanelOpened()
        } else {
            shareView.close()
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        spacing: Units.dp(10)

        HubButton {
            objectName: "callOngoingButton"
            visible: panel.callConnected && panel.callViewMinimized
            width: Units.dp(196)
            height: Units.dp(40)
            textValue: qsTr(Strings.BUTTON_CALL_ONGOING)
            textSize: 12
            textLetterSpacing: 0
            leftSpinnerIconSource: Assets.ICON_SPINNER.asset
            leftSpinnerIconWidth: 16
            leftSpinnerIconHeight: 16
            rightIconSource: Assets.ICON_POPOUT.asset
            rightIconWidth: 16
            rightIconHeight: 16
            onClicked: panel.restoreCallView()
        }
        HubButton {
            objectName: "videoCallButton"
            width: Units.dp(145)
            height: Units.dp(40)
            textValue: qsTr(Strings.BUTTON_VIDEO_CALL)
            textSize: 12
            textLetterSpacing: 0
            enabled: !panel.callConnected && !panel.placingCall
            leftIconSource: panel.placingCall ? "" : Assets.ICON_WEBCAM_NORMAL.asset
            leftSpinnerIconSource: panel.placingCall ? Assets.ICON_SPINNER.asset : ""
            onClicked: {
                if (!panel.boardHost)
                    return
                panel.boardHost.boardScreenState = ConfigHub.boardScreenStates.calling
                panel.boardHost.startNewCall()
            }
        }
        HubButton {
            objectName: "shareButton"
            width: Units.dp(115)
            height: Units.dp(40)
            textValue: qsTr(Strings.BUTTON_SHARE)
            textSize: 12
            textLetterSpacing: 0
            focusPolicy: Qt.NoFocus
            leftIconSource: panel.shareBusy ? "" : Assets.ICON_SHARE.asset
            leftSpinnerIconSource: panel.shareBusy ? Assets.ICON_SPINNER.asset : ""
            onClicked: panel.showingMenu = !panel.showingMenu
        }
    }

    HubShareView {
        id: shareView
        objectName: "shareView"
        anchors.right: parent.right
        y: buttons.height + Units.dp(50)
        whiteboard: panel.whiteboard
        workspaceModel: panel.workspaceModel
        formParent: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.contentItem : panel.parent
        pdfFileDialog: typeof mainWindow !== "undefined" && mainWindow ? mainWindow.exportToPDFDialog : null
        onInviteClicked: panel.inviteClicked()
    }
}
