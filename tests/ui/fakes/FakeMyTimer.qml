import QtQml 2.15

// The program's timer type on a test clock: time passes for it only when a test calls advance(),
// so that a test of a long time-out waits for nothing. It records how it is started and stopped.
QtObject {
    property int interval: 1000
    property bool repeat: false
    property bool running: false
    property bool triggeredOnStart: false
    // Milliseconds of test time since the timer last started.
    property int elapsed: 0

    signal triggered()

    function start() {
        if (!running)
            running = true
    }

    function stop() {
        running = false
    }

    function restart() {
        running = false
        running = true
    }

    // Lets ms of test time pass, firing as a real timer would have fired meanwhile.
    function advance(ms) {
        while (running && ms > 0) {
            var step = Math.min(ms, interval - elapsed)
            elapsed += step
            ms -= step
            if (elapsed < interval)
                break
            elapsed = 0
            if (!repeat)
                running = false
            triggered()
        }
    }

    onRunningChanged: {
        elapsed = 0
        callLog.record(running ? "inviteTimer.running" : "inviteTimer.stopped", [interval])
        if (running && triggeredOnStart)
            triggered()
    }
}
