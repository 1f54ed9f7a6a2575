#pragma once

// The highest the process's resident set has grown since this object was made. The kernel's
// peak (VmHWM) is first set back to the present resident set, and memory the allocator holds
// free is first given back, so that what the work in between allocated shows.
class PeakMemory
{
public:
    PeakMemory();

    // False when the kernel's peak could not be set back: a growth read then is meaningless.
    bool isReset() const { return m_reset; }
    // Mebibytes above the resident set at the start, at the highest point since.
    double growthMib() const;
    // Kibibytes of a line of /proc/self/status ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
    static double statusKib(const char* field);

private:
    double m_startKib = 0;
    bool m_reset = false;
};
