#pragma once

// The end of the process after the event loop has returned.
namespace ProcessExit {

// Posts the exit task to a pool worker: 3 seconds from now it ends the process with exit code 0,
// whatever the rest of shut-down is doing. Only the first call posts it; the countdown runs from
// the first request to end.
void scheduleExitTask();

// The time left before the exit task ends the process, in milliseconds; -1 while no end is
// scheduled. What winds down at the end (the board's last writes) waits no longer than this.
int remainingMs();

// Logs "Terminating process" and ends the process at once with exit code 0, without running
// static destructors. Only the first caller gets through; a later caller waits for the end.
[[noreturn]] void terminateProcess();

// Makes SIGTERM, SIGINT and SIGHUP end the event loop, as closing the window does, and starts
// the exit task's countdown.
void quitOnTerminationSignals();

} // namespace ProcessExit
