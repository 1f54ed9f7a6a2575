#pragma once

// Free heap memory handed back to the system after the large one-off jobs of a board (its load,
// the board left behind freed): the allocator keeps what such a job freed, half the resident
// memory of a board of 10,000 shapes, until it is asked to give it back.
namespace HeapRelease {

// Gives the heap's free pages back to the system on a thread of Qt's global pool, not on the
// caller's: it touches every arena and can take tens of milliseconds. A call while one is waiting
// or running is dropped: that one gives back what this one would. Any thread. Nothing where the C
// library has no such call.
void releaseFreeMemory();

// Whether a release is waiting or running.
bool isPending();

} // namespace HeapRelease
