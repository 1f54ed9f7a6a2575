import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"
import "qrc:/config-hub.js" as Config

// An action button of the bottom bar's action menu: a round button with its picture and the
// label below it.
Item {
    id: action

    property url file: ""
    property string bottomText: ""

    signal buttonClicked()

    width: Units.dp(Config.placedCallSecondaryBarButton.width)
    height: Units.dp(Config.placedCallSecondaryBarButton.height)

    RoundButton {
        id: round
        objectName: "actionButton"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: Units.dp(Config.placedCallSecondaryBarButton.buttonWidth)
        height: Units.dp(Config.placedCallSecondaryBarButton.buttonHeight)
        radius: Units.dp(Config.placedCallSecondaryBarButton.buttonRadius)
        padding: 0
        focusPolicy: Qt.NoFocus
        background: Item {}
        contentItem: Image {
            sourceSize: Qt.size(width, height)
            source: action.file
            opacity: round.down ? 0.75 : 1
        }
        onClicked: action.buttonClicked()
    }

    Text {
        anchors.top: round.bottom
        anchors.topMargin: Units.dp(Config.placedCallSecondaryBarButton.labelTopMargin)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Units.dp(Config.placedCallSecondaryBarButton.labelWidth)
        height: Units.dp(Config.placedCallSecondaryBarButton.labelHeight)
        horizontalAlignment: Text.AlignHCenter
        text: action.bottomText
        textFormat: Text.PlainText
        color: Config.placedCallSecondaryBarButton.labelColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.placedCallSecondaryBarButton.labelFontSize)
        font.letterSpacing: Units.dp(Config.placedCallSecondaryBarButton.labelLetterSpacing)
    }
}
