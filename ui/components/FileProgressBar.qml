import QtQuick 2.15
import Canvas 1.0
import "qrc:/strings.js" as Strings

// The progress panel of a board load or save: a bold message over a bar from 0 to 100.
Rectangle {
    id: panel

    property string messageText: ""
    property alias value: bar.value
    property alias completionTimer: completion

    signal completed()

    function updateProgressBar(newValue) {
        bar.value = newValue
    }

    function showProgressBar(type) {
        messageText = type ? Strings.TEXT_LOADING_ITEMS : Strings.TEXT_SAVING_ITEMS
        bar.value = 0.01
        bar.visible = true
    }

    // Full, then completed() half a second later.
    function finishProgressBar() {
        bar.value = 100
        completion.start()
    }

    function hideProgressBar() {
        bar.visible = false
    }

    function delay(ms, callback) {
        var timer = Qt.createQmlObject("import Canvas 1.0; MyTimer { repeat: false }", panel, "FileProgressBarDelay")
        timer.interval = ms
        timer.triggered.connect(function () {
            timer.destroy()
            callback()
        })
        timer.start()
    }

    width: Units.dp(440)
    height: Units.dp(160)
    radius: Units.dp(8)
    border.width: 1
    border.color: "#3a3d4a"
    color: "#18181c"

    Text {
        id: message
        objectName: "progressMessage"
        anchors.top: parent.top
        anchors.topMargin: Units.dp(40)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Units.dp(365)
        height: Units.dp(24)
        horizontalAlignment: Text.AlignHCenter
        text: panel.messageText
        textFormat: Text.PlainText
        color: "#ffffff"
        font.family: "Montserrat"
        font.bold: true
        font.pixelSize: Units.dp(18)
    }

    Rectangle {
        id: bar
        objectName: "progressBar"
        property real value: 0
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(43)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Units.dp(332)
        height: Units.dp(12)
        radius: Units.dp(5)
        color: "#2c2f3a"

        Rectangle {
            width: parent.width * Math.max(0, Math.min(100, bar.value)) / 100
            height: parent.height
            radius: parent.radius
            color: "#2970db"
        }
    }

    MyTimer {
        id: completion
        interval: 500
        repeat: false
        onTriggered: panel.completed()
    }
}
