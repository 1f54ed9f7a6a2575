import QtQuick 2.15

// The program's timer type, recording how it is started and stopped.
Timer {
    onRunningChanged: callLog.record(running ? "inviteTimer.running" : "inviteTimer.stopped", [interval])
}
