#pragma once

// The process's memory as /proc/self/status tells it, for the tests and the benchmarks (which
// use it without the test support library, hence all inline).

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <malloc.h>

// The highest the process's resident set has grown since this object was made. The kernel's
// peak (VmHWM) is first set back to the present resident set, and memory the allocator holds
// free is first given back, so that what the work in between allocated shows.
class PeakMemory
{
public:
    PeakMemory()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // "5" sets the peak back to the present resident set.
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_startKib = statusKib("VmRSS:");
    }

    // False when the kernel's peak could not be set back: a growth read then is meaningless.
    bool isReset() const { return m_reset; }
    // Mebibytes above the resident set at the start, at the highest point since.
    double growthMib() const { return std::max(0.0, statusKib("VmHWM:") - m_startKib) / 1024.0; }

    // Kibibytes of a line of /proc/self/status ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
    static double statusKib(const char* field) { return double(std::max<qint64>(0, _statusValue(field))); }
    // The process's peak resident memory so far (VmHWM), in bytes, never set back; -1 where /proc
    // does not tell.
    static qint64 peakResidentBytes()
    {
        const qint64 kib = _statusValue("VmHWM:");
        return kib < 0 ? -1 : kib * 1024;
    }

private:
    // The number of the line, -1 when there is none.
    static qint64 _statusValue(const char* field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    double m_startKib = 0;
    bool m_reset = false;
};
