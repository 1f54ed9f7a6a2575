import QtQuick 2.15
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/config-hub.js" as Config

// Full-screen connection-error screen with one button (Retry, OK) and an exit option.
Rectangle {
    id: screen

    property string buttonText: qsTr(Strings.BUTTON_RETRY)
    property string headerTextLabel: ""
    property string bodyTextLabel: ""
    property bool bodyBold: true
    property var exitAlert: null

    signal buttonClicked()
    signal shown()
    signal hidden()

    function show() {
        fader.show()
    }

    function hide() {
        fader.hide()
    }

    anchors.fill: parent
    enabled: false
    visible: enabled
    opacity: 0
    color: "transparent"

    Component.onCompleted: mainWindow.connectionErrorWindow = screen
    Component.onDestruction: {
        if (exitAlert)
            exitAlert.destroy()
    }

    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        color: Config.darkOverlay.color
        opacity: 0.85
    }

    Text {
        id: header
        objectName: "header"
        anchors.top: parent.top
        anchors.topMargin: Units.dp(420)
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        text: screen.headerTextLabel
        textFormat: Text.PlainText
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(24)
        font.bold: screen.bodyBold
    }

    Text {
        id: body
        objectName: "body"
        anchors.top: parent.top
        anchors.topMargin: Units.dp(450)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - Units.dp(216))
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: screen.bodyTextLabel
        textFormat: Text.PlainText
        color: "white"
        font.family: "Montserrat"
        font.pixelSize: Units.dp(24)
        font.weight: Font.Light
    }

    HubButton {
        id: button
        objectName: "connectionButton"
        anchors.top: body.bottom
        anchors.topMargin: Units.dp(48)
        anchors.horizontalCenter: parent.horizontalCenter
        height: Units.dp(48)
        width: Units.dp(Math.max(screen.bodyTextLabel.length + 10, 150))
        textValue: screen.buttonText
        onClicked: {
            // One press a second: the button rests and spins meanwhile.
            button.enabled = false
            button.spinning = true
            restTimer.restart()
            screen.buttonClicked()
        }
    }

    Timer {
        id: restTimer
        interval: 1000
        onTriggered: {
            button.spinning = false
            button.enabled = true
        }
    }

    HubHomeScreenOptionButton {
        objectName: "exitOption"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(204)
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(108)
        textLabel: qsTr(Strings.BUTTON_EXIT_APP)
        sourceFile: Assets.BUTTON_MAIN_EXIT.asset
        onClicked: {
            if (screen.exitAlert)
                return
            screen.exitAlert = exitAlertComponent.createObject(mainWindow.contentItem)
        }
    }

    Component {
        id: exitAlertComponent
        HubExitAlert {
            z: 1000
            onAccepted: mainWindow.quitApplication()
            onRejected: {
                screen.exitAlert = null
                destroy()
            }
        }
    }

    HubFaderAnimator {
        id: fader
        targetItem: screen
        onShown: {
            screen.enabled = true
            screen.shown()
        }
        onHidden: {
            screen.enabled = false
            screen.hidden()
        }
    }
}
