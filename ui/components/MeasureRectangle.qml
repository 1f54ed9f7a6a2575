import QtQuick 2.15

// The measurement overlay of the board: touch events per second and the process's processor and
// memory use, filled in by the board's container through the value labels.
Rectangle {
    id: measure

    property alias touchMeasureValue: touchMeasureValue
    property alias cpuProcessLoadMeasure: cpuProcessLoadMeasure
    property alias memoryProcessMeasure: memoryProcessMeasure

    width: rows.implicitWidth + Units.dp(20)
    height: rows.implicitHeight + Units.dp(20)
    color: "white"
    opacity: 0.85

    Column {
        id: rows
        anchors.centerIn: parent
        spacing: Units.dp(4)

        Row {
            Text { text: "Events per sec: "; font.pixelSize: Units.dp(16); color: "black"; renderType: Text.NativeRendering; textFormat: Text.PlainText }
            Text { id: touchMeasureValue; property var value: 0; text: value; font.pixelSize: Units.dp(16); color: "black"; renderType: Text.NativeRendering; textFormat: Text.PlainText }
        }
        Row {
            Text { text: "Process CPU usage: "; font.pixelSize: Units.dp(16); color: "black"; renderType: Text.NativeRendering; textFormat: Text.PlainText }
            Text { id: cpuProcessLoadMeasure; property var value: 0; text: value + "%"; font.pixelSize: Units.dp(16); color: "black"; renderType: Text.NativeRendering; textFormat: Text.PlainText }
        }
        Row {
            Text { text: "Process Memory Usage: "; font.pixelSize: Units.dp(16); color: "black"; renderType: Text.NativeRendering; textFormat: Text.PlainText }
            Text { id: memoryProcessMeasure; property var value: 0; text: value + "MB"; font.pixelSize: Units.dp(16); color: "black"; renderType: Text.NativeRendering; textFormat: Text.PlainText }
        }
    }
}
