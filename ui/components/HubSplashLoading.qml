import QtQuick 2.15
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-splashloading.js" as Config

// Splash and loading overlay: the large logo, a turning spinner and a text. The start of the
// turning is announced (animationPresented); sign-in starts from it.
Rectangle {
    id: splash

    property bool spinning: false
    property bool startCloseAnimation: false
    property alias spinner: spinnerImage
    property string text: qsTr(Strings.LABEL_LOADING)

    signal animationPresented()
    signal closed()

    function reset() {
        closing.stop()
        visible = true
        startCloseAnimation = false
        // Off and on again, so that the turning starts anew and announces itself.
        spinning = false
        spinning = true
    }

    anchors.fill: parent
    color: Config.screen.backgroundColor

    onStartCloseAnimationChanged: {
        if (startCloseAnimation)
            closing.restart()
    }

    MultiPointTouchArea {
        anchors.fill: parent
        enabled: splash.spinning
        mouseEnabled: true
    }

    Image {
        anchors.centerIn: parent
        width: Units.dp(Assets.ICON_LARGE.width)
        height: Units.dp(Assets.ICON_LARGE.height)
        sourceSize: Qt.size(width, height)
        source: Assets.ICON_LARGE.asset
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(214)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Units.dp(13)

        Image {
            id: spinnerImage
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(24)
            height: Units.dp(24)
            sourceSize: Qt.size(width, height)
            source: Assets.ICON_INNER.asset
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            height: Units.dp(24)
            text: splash.text
            textFormat: Text.PlainText
            color: "white"
            font.family: "Montserrat"
            font.pixelSize: Units.dp(22)
            font.letterSpacing: Units.dp(1)
            lineHeightMode: Text.FixedHeight
            lineHeight: Units.dp(24)
            verticalAlignment: Text.AlignVCenter
        }
    }

    RotationAnimation {
        id: turning
        target: spinnerImage
        property: "rotation"
        from: 0
        to: 360
        duration: Config.animatedImage.loopDuration
        loops: Animation.Infinite
        running: splash.spinning
        onStarted: splash.animationPresented()
    }

    SequentialAnimation {
        id: closing
        PropertyAnimation {
            target: splash
            property: "visible"
            to: false
            duration: Config.animatedClose.duration
        }
        ScriptAction {
            script: {
                splash.spinning = false
                splash.startCloseAnimation = false
                splash.closed()
            }
        }
    }
}
