import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/components"

// The name field of the board dialogs, with its error strip under it.
Rectangle {
    id: field

    property string defaultText: ""
    property alias text: input.text
    property bool textErrorMessageActivated: false
    property string textErrorMessage: ""
    readonly property alias input: input

    width: Units.dp(340)
    height: Units.dp(40)
    radius: 3
    border.width: 1
    border.color: "#c8c8d0"
    color: "white"

    Component.onCompleted: {
        if (defaultText !== "")
            input.text = defaultText
    }

    TextField {
        id: input
        objectName: "boardNameInput"
        anchors.fill: parent
        leftPadding: Units.dp(10)
        rightPadding: Units.dp(10)
        background: Item {}
        color: "#2c2c38"
        selectionColor: "#d4e2f8"
        selectedTextColor: "#2c2c38"
        selectByMouse: true
        font.family: "Montserrat"
        font.weight: Font.DemiBold
        font.pixelSize: Units.dp(15)
        onActiveFocusChanged: {
            if (activeFocus)
                selectAll()
        }
    }

    Rectangle {
        objectName: "errorStrip"
        anchors.top: parent.bottom
        anchors.topMargin: Units.dp(3)
        width: parent.width
        height: Units.dp(24)
        visible: field.textErrorMessageActivated
        color: "#ec3c5d"
        Text {
            objectName: "errorText"
            anchors.fill: parent
            anchors.leftMargin: Units.dp(8)
            verticalAlignment: Text.AlignVCenter
            text: field.textErrorMessage
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.family: "Montserrat"
            font.bold: true
            font.pixelSize: Units.dp(11)
        }
    }
}
