import QtQuick 2.15
import "qrc:/config-hub.js" as Config

// Host of the animated home background, with a dark overlay over it.
Item {
    id: host

    property var animation: null

    function loadBackgroundComponent() {
        if (animation)
            return
        animation = animationComponent.createObject(host)
    }

    anchors.fill: parent

    Component {
        id: animationComponent
        HubHomeBackgroundAnimation {
            anchors.fill: parent
            visible: host.visible
            Component.onCompleted: overlayComponent.createObject(host)
        }
    }

    Component {
        id: overlayComponent
        Rectangle {
            anchors.fill: parent
            color: Config.darkOverlay.color
            opacity: Config.darkOverlay.opacity
        }
    }
}
