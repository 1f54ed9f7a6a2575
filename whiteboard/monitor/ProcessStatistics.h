#pragma once

#include <QtGlobal>

// What the resource monitor measures of this process, read from Linux's /proc. Virtual so that a
// test can stand in for the machine.
class ProcessStatistics
{
public:
    virtual ~ProcessStatistics();

    virtual int processorCount() const;
    // Time since an arbitrary start, and the process's kernel and user time, all in 100 ns units.
    // False when the process's statistics cannot be read.
    virtual bool times(quint64* wall, quint64* kernel, quint64* user) const;
    // The resident set size in bytes; 0 when it cannot be read.
    virtual quint64 workingSetBytes() const;
    // Linux keeps no working-set limits of a process: logged, and nothing else.
    virtual void setWorkingSetLimits(quint64 minimum, quint64 maximum);
};

namespace ProcStat {

// User and kernel time in clock ticks from the text of /proc/<pid>/stat, whose second field (the
// command name, in parentheses) may hold spaces and parentheses of its own. False when the text
// does not have them.
bool parseTimes(const QByteArray& stat, quint64* userTicks, quint64* kernelTicks);
// Resident pages from the text of /proc/<pid>/statm (its second field).
bool parseResidentPages(const QByteArray& statm, quint64* pages);

} // namespace ProcStat
