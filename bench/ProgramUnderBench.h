#pragma once

// The program as the whole-program benchmarks run it: the benchmark starts itself again as a
// child process with childMode set in its environment, and that child runs the program's own
// start-up with a GUI-thread timer beside it (a tick every millisecond; the gaps between ticks
// are the stalls). The child writes "EXPOSED" on its own line at the window's first expose; a
// line on its standard input makes it write "STALLS <longest ms> <over 16 ms> <over 50 ms>" for
// the time since the expose or since the last such report, and count again from then.
namespace ProgramUnderBench {

extern const char* const childMode;

bool isChild();
// Runs the program; its exit code.
int run(int argc, char** argv);

} // namespace ProgramUnderBench
