#pragma once

// The program as the whole-program benchmarks run it: the benchmark starts itself again as a
// child process with childMode set in its environment, and that child runs the program's own
// start-up with a GUI-thread timer beside it (a tick every millisecond; the gaps between ticks
// are the stalls). The child writes "EXPOSED" on its own line at the window's first expose and
// takes commands on its standard input, one a line, each answered on a line of its own:
// - "report" (or any line it does not know): "STALLS <longest ms> <over 16 ms> <over 50 ms>" for
//   the time since the expose or since the last such report; it counts again from then;
// - "tick off": the tick stops (for the benchmarks of the GUI thread's own work);
// - "where <objectName>[.<property>]": "WHERE <item> <x> <y>", the item's centre on the screen,
//   or "WHERE <item> none";
// - "areas <objectName>": "AREAS <x>,<y>,<width>,<height> ...", where every shown item of that name
//   lies on the screen (the bounds of its rectangle as the screen shows it);
// - "get <objectName> <property>": "GOT <objectName>.<property> <value as text>" (or "none");
// - "ink <x> <y> <points> <step> <turn spacing> <inner radius>", "ink-end" and "idle <ms>": the
//   ink probe (InkProbe), answered by "INK_READY", by "INK_SHOWN", "INK_LEFT_OUT",
//   "INK_FRAMES" and "INK_MOVES", and by "IDLE_FRAMES".
namespace ProgramUnderBench {

extern const char* const childMode;

bool isChild();
// Runs the program; its exit code.
int run(int argc, char** argv);

} // namespace ProgramUnderBench
