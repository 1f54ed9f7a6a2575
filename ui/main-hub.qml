import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/components"

Window {
    id: mainWindow
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: true
    title: ""
    width: Screen.width + 1
    height: Screen.height + 1
    minimumWidth: width
    minimumHeight: height
    color: "#262a3b"

    Text {
        anchors.centerIn: parent
        text: APP_NAME + " " + VERSION_NUMBER
        color: "#ffffff"
        font.pixelSize: 48
    }

    Component.onCompleted: Logger.info("Main::onCompleted", "main window created")
    onVisibilityChanged: Logger.info("Main::onVisibilityChanged", "ApplicationWindow visibility changed to", visibility)
}
