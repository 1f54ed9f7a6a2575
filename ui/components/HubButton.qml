import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/items.js" as Items
import "qrc:/assets.js" as Assets

// The styled button of every screen: colours per state (normal, pressed, disabled), optional
// icons on either side, a turning icon on the left and a busy spinner that replaces the content.
Button {
    id: control

    property color backgroundColor: Items.ButtonPrimary.enabledState.backgroundColor
    property color borderColor: Items.ButtonPrimary.enabledState.borderColor
    property color textColor: Items.ButtonPrimary.enabledState.textColor
    property real borderWidth: Items.ButtonPrimary.enabledState.borderWidth
    property real opacityValue: Items.ButtonPrimary.enabledState.opacity

    property color pressedBackgroundColor: Items.ButtonPrimary.pressedState.backgroundColor
    property color pressedBorderColor: Items.ButtonPrimary.pressedState.borderColor
    property color pressedTextColor: Items.ButtonPrimary.pressedState.textColor
    property real pressedBorderWidth: Items.ButtonPrimary.pressedState.borderWidth
    property real pressedOpacityValue: Items.ButtonPrimary.pressedState.opacity

    property color disabledBackgroundColor: Items.ButtonPrimary.disabledState.backgroundColor
    property color disabledBorderColor: Items.ButtonPrimary.disabledState.borderColor
    property color disabledTextColor: Items.ButtonPrimary.disabledState.textColor
    property real disabledBorderWidth: Items.ButtonPrimary.disabledState.borderWidth
    property real disabledOpacityValue: Items.ButtonPrimary.disabledState.opacity

    property real radius: Items.ButtonPrimary.radius
    property real rowSpacing: Items.ButtonPrimary.rowSpacing
    property real textSize: Items.ButtonPrimary.fontSize
    property real textLetterSpacing: Items.ButtonPrimary.letterSpacing
    property real textLineHeight: Items.ButtonPrimary.lineHeight
    property string textValue: ""
    property bool textBold: Items.ButtonsTextBold
    property bool spinning: false

    property url leftIconSource: ""
    property real leftIconWidth: 24
    property real leftIconHeight: 24
    property url rightIconSource: ""
    property real rightIconWidth: 24
    property real rightIconHeight: 24
    property url leftSpinnerIconSource: ""
    property real leftSpinnerIconWidth: 24
    property real leftSpinnerIconHeight: 24

    // The state record in force: disabled first, then pressed, then normal.
    readonly property string visualState: !enabled ? "disabled" : (down ? "pressed" : "normal")
    readonly property color currentBackgroundColor: visualState === "disabled" ? disabledBackgroundColor
                                                   : visualState === "pressed" ? pressedBackgroundColor : backgroundColor
    readonly property color currentBorderColor: visualState === "disabled" ? disabledBorderColor
                                               : visualState === "pressed" ? pressedBorderColor : borderColor
    readonly property color currentTextColor: visualState === "disabled" ? disabledTextColor
                                             : visualState === "pressed" ? pressedTextColor : textColor
    readonly property real currentBorderWidth: visualState === "disabled" ? disabledBorderWidth
                                              : visualState === "pressed" ? pressedBorderWidth : borderWidth
    readonly property real currentOpacity: visualState === "disabled" ? disabledOpacityValue
                                          : visualState === "pressed" ? pressedOpacityValue : opacityValue

    implicitWidth: Units.dp(150)
    implicitHeight: Units.dp(48)
    padding: 0
    focusPolicy: Qt.NoFocus
    opacity: currentOpacity

    background: Rectangle {
        color: control.currentBackgroundColor
        border.color: control.currentBorderColor
        border.width: Units.dp(control.currentBorderWidth)
        radius: Units.dp(control.radius)
    }

    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: Units.dp(control.rowSpacing)
            visible: !control.spinning

            Image {
                anchors.verticalCenter: parent.verticalCenter
                visible: source != ""
                source: control.leftIconSource
                width: visible ? Units.dp(control.leftIconWidth) : 0
                height: Units.dp(control.leftIconHeight)
                sourceSize: Qt.size(width, height)
            }
            Image {
                id: leftSpinner
                anchors.verticalCenter: parent.verticalCenter
                visible: source != ""
                source: control.leftSpinnerIconSource
                width: visible ? Units.dp(control.leftSpinnerIconWidth) : 0
                height: Units.dp(control.leftSpinnerIconHeight)
                sourceSize: Qt.size(width, height)
                RotationAnimator on rotation {
                    running: leftSpinner.visible && content.visible
                    from: 0; to: 360; duration: 1000; loops: Animation.Infinite
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: control.textValue
                color: control.currentTextColor
                font.family: Items.ButtonPrimary.fontFamily
                font.pixelSize: Units.dp(control.textSize)
                font.letterSpacing: Units.dp(control.textLetterSpacing)
                font.weight: control.textBold ? Font.Bold : Font.Light
                lineHeightMode: Text.FixedHeight
                lineHeight: Units.dp(control.textLineHeight)
                verticalAlignment: Text.AlignVCenter
                renderType: Text.NativeRendering
                textFormat: Text.PlainText
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                visible: source != ""
                source: control.rightIconSource
                width: visible ? Units.dp(control.rightIconWidth) : 0
                height: Units.dp(control.rightIconHeight)
                sourceSize: Qt.size(width, height)
            }
        }

        Image {
            id: busySpinner
            anchors.centerIn: parent
            visible: control.spinning
            source: Assets.ICON_SPINNER.asset
            width: Units.dp(Assets.ICON_SPINNER.width)
            height: Units.dp(Assets.ICON_SPINNER.height)
            sourceSize: Qt.size(width, height)
            RotationAnimator on rotation {
                running: busySpinner.visible
                from: 0; to: 360; duration: 1000; loops: Animation.Infinite
            }
        }
    }
}
