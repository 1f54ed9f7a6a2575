#pragma once

// The end of the process after the event loop has returned.
namespace ProcessExit {

// Posts the exit task to a pool worker: 3 seconds from now it ends the process with exit code 0,
// whatever the rest of shut-down is doing.
void scheduleExitTask();

// Logs "Terminating process" and ends the process at once with exit code 0, without running
// static destructors. Only the first caller gets through; a later caller waits for the end.
[[noreturn]] void terminateProcess();

// Makes SIGTERM, SIGINT and SIGHUP end the event loop, as closing the window does.
void quitOnTerminationSignals();

} // namespace ProcessExit
