import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import "qrc:/colors.js" as Colors
import "qrc:/assets.js" as Assets
import "qrc:/config-hub-listview.js" as Config

// Labelled drop-down of the settings screens. currentValue is the chosen text; setting a text
// that is not in the model falls back to the current entry.
Rectangle {
    id: list

    property bool boldLabel: false
    property string descriptionText: ""
    property var model: []
    property string currentValue: ""
    property string displayText: combo.currentText
    property url comboIconSource: ""
    property real comboIconWidth: 24
    property real comboIconHeight: 24
    property color contentColor: Colors.textSecondaryColor
    property color divisorColor: "#a0a0a8"
    property color labelColor: Colors.textSecondaryColor
    property bool disabled: false
    property alias combo: combo

    function _sync() {
        var index = combo.find(currentValue, Qt.MatchExactly)
        if (index >= 0) {
            if (combo.currentIndex !== index)
                combo.currentIndex = index
        } else if (combo.count > 0 && combo.currentIndex >= 0) {
            currentValue = combo.textAt(combo.currentIndex)
        }
    }

    onCurrentValueChanged: _sync()
    onModelChanged: _sync()
    Component.onCompleted: _sync()

    width: Units.dp(Config.list.width)
    height: Units.dp(Config.list.height)
    color: "transparent"

    Text {
        id: label
        anchors.top: parent.top
        anchors.left: parent.left
        height: Units.dp(Config.listLabel.height)
        text: list.descriptionText
        textFormat: Text.PlainText
        color: list.labelColor
        font.family: "Montserrat"
        font.pixelSize: Units.dp(Config.listLabel.fontSize)
        font.weight: list.boldLabel ? Font.Bold : Font.Light
        verticalAlignment: Text.AlignVCenter
    }

    ComboBox {
        id: combo
        objectName: "combo"
        anchors.top: label.bottom
        anchors.topMargin: Units.dp(Config.listBox.topMargin)
        anchors.left: parent.left
        anchors.right: parent.right
        height: Units.dp(Config.listBox.height)
        enabled: !list.disabled
        model: list.model
        onActivated: list.currentValue = textAt(index)
        onCountChanged: list._sync()

        background: Rectangle {
            color: "white"
            layer.enabled: combo.popup.visible
            layer.effect: DropShadow {
                horizontalOffset: 3
                verticalOffset: 3
                color: "#80000000"
                radius: 6
                samples: 13
            }
        }

        contentItem: Item {
            Image {
                id: icon
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(Config.listBox.itemBoxMargin)
                anchors.verticalCenter: parent.verticalCenter
                visible: list.comboIconSource != ""
                width: visible ? Units.dp(list.comboIconWidth) : 0
                height: Units.dp(list.comboIconHeight)
                sourceSize: Qt.size(width, height)
                source: list.comboIconSource
            }
            Text {
                anchors.left: icon.right
                anchors.leftMargin: Units.dp(Config.listBox.itemBoxMargin)
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(25 + 24)
                anchors.verticalCenter: parent.verticalCenter
                text: list.displayText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: combo.enabled ? list.contentColor : "grey"
                font.family: "Montserrat"
                font.bold: true
                font.pixelSize: Units.dp(18)
                font.letterSpacing: Units.dp(Config.listBox.letterSpacing)
            }
        }

        indicator: Image {
            x: combo.width - width - Units.dp(25)
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(Config.button.width)
            height: Units.dp(Config.button.height)
            sourceSize: Qt.size(width, height)
            source: combo.pressed || combo.popup.visible ? Assets.COMBOBOX_PRESSED.asset : Assets.COMBOBOX_NORMAL.asset
        }

        delegate: ItemDelegate {
            width: combo.width
            height: Units.dp(36)
            highlighted: combo.highlightedIndex === index
            background: Rectangle { color: highlighted ? "#f0f0f0" : "white" }
            contentItem: Row {
                spacing: Units.dp(Config.listBox.itemBoxMargin)
                leftPadding: Units.dp(Config.listBox.itemBoxMargin)
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: list.comboIconSource != ""
                    width: visible ? Units.dp(list.comboIconWidth) : 0
                    height: Units.dp(list.comboIconHeight)
                    sourceSize: Qt.size(width, height)
                    source: list.comboIconSource
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    color: list.contentColor
                    font.family: "Montserrat"
                    font.pixelSize: Units.dp(18)
                    font.bold: highlighted
                }
            }
        }

        popup: Popup {
            y: combo.height
            width: combo.width
            height: Math.min(contentItem.implicitHeight, Units.dp(500))
            padding: 0
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: combo.popup.visible ? combo.delegateModel : null
                currentIndex: combo.highlightedIndex
                ScrollIndicator.vertical: ScrollIndicator {}
            }
            background: Rectangle {
                color: "white"
                layer.enabled: true
                layer.effect: DropShadow {
                    horizontalOffset: 3
                    verticalOffset: 3
                    color: "#80000000"
                    radius: 6
                    samples: 13
                }
            }
        }
    }

    Rectangle {
        anchors.top: combo.bottom
        anchors.topMargin: Units.dp(Config.listBox.divisorTopMargin)
        anchors.left: parent.left
        anchors.right: parent.right
        height: Units.dp(Config.listBox.divisorHeight)
        color: list.divisorColor
    }
}
