import QtQuick 2.15
import "qrc:/assets.js" as Assets
import "qrc:/config-hub.js" as Config

// The animated home background: every 32 s the next picture cross-fades in over 2 s.
Rectangle {
    id: background

    // All of it only while the program is built with an animated home background.
    property bool animated: typeof HOME_BACKGROUND_ANIMATED !== "undefined" && HOME_BACKGROUND_ANIMATED === true
    property string filePrefix: Assets.FILE_BACKGROUND_NAME
    property string fileExtension: Assets.FILE_BACKGROUND_EXTENSION
    property int transition: Config.homeBackgroundAnimation.transition
    property int fadeDuration: Config.homeBackgroundAnimation.duration
    property int numFiles: Config.homeBackgroundAnimation.numFiles
    property int currentIndex: 0
    property int nextIndex: 0
    property bool firstLoopDone: false

    function pictureUrl(index) {
        return filePrefix + index + fileExtension
    }

    function start() {
        visible = true
        if (animated)
            loop.start()
    }

    function pause() {
        loop.stop()
        visible = false
    }

    // One step: the shown picture becomes the current one at once, the next fades in over it.
    function advance() {
        if (!firstLoopDone) {
            firstLoopDone = true
            return
        }
        nextFade.enabled = false
        currentIndex = nextIndex
        nextIndex = ((nextIndex + 1) % numFiles) + 1
        currentPicture.opacity = 1
        nextPicture.opacity = 0
        nextFade.enabled = true
        nextPicture.opacity = 1
    }

    color: "transparent"

    Image {
        id: currentPicture
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        source: background.animated ? background.pictureUrl(background.currentIndex) : ""
        opacity: 0
    }

    Image {
        id: nextPicture
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        source: background.animated ? background.pictureUrl(background.nextIndex) : ""
        opacity: 1
        Behavior on opacity {
            id: nextFade
            NumberAnimation { duration: background.fadeDuration; easing.type: Easing.InOutQuad }
        }
    }

    Timer {
        id: loop
        interval: background.transition
        repeat: true
        running: background.animated && background.visible
        onTriggered: background.advance()
    }
}
