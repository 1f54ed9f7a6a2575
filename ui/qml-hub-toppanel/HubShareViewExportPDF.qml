import QtQuick 2.15
import "qrc:/components"
import "qrc:/strings.js" as Strings
import "qrc:/assets.js" as Assets
import "qrc:/qml-hub-toppanel/config-hub-toppanel.js" as Config

// The PDF section of the sharing panel: what the export of a board or of all boards is doing,
// with a cross that cancels it (or, after a failure, clears it). A finished export returns to
// idle after 2 s; a failure stays until the cross is pressed.
Item {
    id: section

    // The pending e-mail.
    property string emailAddress: ""
    property string message: ""
    property string fileName: ""
    property string senderName: ""

    readonly property bool working: state === "downloading" || state === "sending" || state === "uploaded"

    signal cancelDownloadPDF()
    signal cancelSendPDF()

    state: "idle"
    width: Units.dp(Config.exportPdf.width)
    height: heading.height + (status.visible ? Units.dp(Config.exportPdf.spacing) + status.height : 0)
    Behavior on height { NumberAnimation { duration: Config.exportPdf.resizeMs } }

    states: [
        State { name: "idle" },
        State { name: "downloading" },
        State { name: "downloaded" },
        State { name: "sending" },
        State { name: "uploaded" },
        State { name: "sent" },
        State { name: "failed-downloading" },
        State { name: "failed-sending" }
    ]

    // The look of each state: text, colours, spinner, check mark, cross (shown, enabled).
    readonly property var looks: ({
        "downloading": [Strings.TEXT_DOWNLOADING_PDF, "working", true, false, true, true],
        "downloaded": [Strings.TEXT_DOWNLOAD_FINISHED, "done", false, true, false, false],
        "sending": [Strings.TEXT_SENDING_PDF, "working", true, false, true, true],
        "uploaded": [Strings.TEXT_FINISHING, "done", true, false, true, false],
        "sent": [Strings.TEXT_SEND_PDF_FINISHED, "done", false, true, false, false],
        "failed-downloading": [Strings.TEXT_FAILED_DOWNLOAD_PDF, "failed", false, false, true, true],
        "failed-sending": [Strings.TEXT_FAILED_SEND_PDF, "failed", false, false, true, true]
    })
    readonly property var look: looks[state] || ["", "working", false, false, false, false]

    onStateChanged: {
        if (state === "downloaded" || state === "sent")
            backToIdle.restart()
        else
            backToIdle.stop()
    }

    function cross() {
        if (state === "downloading") {
            cancelDownloadPDF()
            state = "idle"
        } else if (state === "sending") {
            cancelSendPDF()
            state = "idle"
        } else if (state === "failed-downloading" || state === "failed-sending") {
            state = "idle"
        }
    }

    Timer {
        id: backToIdle
        objectName: "backToIdle"
        interval: Config.exportPdf.backToIdleMs
        onTriggered: section.state = "idle"
    }

    Row {
        id: heading
        spacing: Units.dp(Config.exportPdf.spacing)
        Image {
            width: Units.dp(Config.exportPdf.iconSize)
            height: width
            sourceSize: Qt.size(width, height)
            source: Assets.ICON_PDF_NEW.asset
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(Strings.TEXT_EXPORT_PDF)
            textFormat: Text.PlainText
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.exportPdf.fontSize)
            color: Config.exportPdf.textColor
        }
    }

    Rectangle {
        id: status
        objectName: "statusBox"
        anchors.top: heading.bottom
        anchors.topMargin: Units.dp(Config.exportPdf.spacing)
        width: parent.width
        height: Units.dp(Config.exportPdf.statusHeight)
        radius: Units.dp(Config.exportPdf.radius)
        visible: section.state !== "idle"
        readonly property string kind: section.look[1]
        color: kind === "done" ? Config.exportPdf.doneColor : kind === "failed" ? Config.exportPdf.failedColor : Config.exportPdf.workingColor

        Image {
            id: spinner
            objectName: "spinner"
            anchors.left: parent.left
            anchors.leftMargin: Units.dp(8)
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(16)
            height: width
            sourceSize: Qt.size(width, height)
            visible: section.look[2]
            source: Assets.ICON_SPINNER.asset
            RotationAnimator on rotation {
                running: spinner.visible
                from: 0
                to: 360
                loops: Animation.Infinite
                duration: Config.exportPdf.spinnerTurnMs
            }
        }
        Image {
            objectName: "checkMark"
            anchors.left: parent.left
            anchors.leftMargin: Units.dp(8)
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(16)
            height: width
            sourceSize: Qt.size(width, height)
            visible: section.look[3]
            source: Assets.CHECKBOX_ON.asset
        }
        Text {
            objectName: "statusText"
            anchors.left: parent.left
            anchors.leftMargin: Units.dp(32)
            anchors.right: crossButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(section.look[0])
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: "Montserrat"
            font.pixelSize: Units.dp(Config.exportPdf.statusFontSize)
            color: status.kind === "done" ? Config.exportPdf.doneTextColor
                 : status.kind === "failed" ? Config.exportPdf.failedTextColor : Config.exportPdf.workingTextColor
        }
        Image {
            id: crossButton
            objectName: "crossButton"
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(8)
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(Config.exportPdf.crossSize)
            height: width
            sourceSize: Qt.size(width, height)
            visible: section.look[4]
            enabled: section.look[5]
            opacity: enabled ? 1 : Config.exportPdf.disabledOpacity
            source: Assets.ICON_CLOSE.asset
            MouseArea {
                anchors.fill: parent
                anchors.margins: -Units.dp(6)
                onClicked: section.cross()
            }
        }
    }
}
