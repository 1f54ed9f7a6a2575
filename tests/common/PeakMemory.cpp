/*
 * Measures memory growth through /proc/self: the constructor notes the resident set as the base,
 * and growthMib() subtracts it from the kernel's later peak.
 */
#include "tests/common/PeakMemory.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <malloc.h>

PeakMemory::PeakMemory()
{
    // Comes before the base is read: freed memory still resident would raise it and hide later
    // growth.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" sets the peak back to the present resident set.
    m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    m_startKib = statusKib("VmRSS:");
}

double PeakMemory::growthMib() const
{
    // A base of 102400 KiB and a peak of 153600 KiB give 50 MiB.
    return std::max(0.0, statusKib("VmHWM:") - m_startKib) / 1024.0;
}

double PeakMemory::statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    // "VmRSS:   1234 kB" loses its field name and padding, and the part before the space gives
    // 1234.
    for (const QByteArray& line : lines)
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    return 0;
}
