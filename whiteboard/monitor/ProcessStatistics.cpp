#include "whiteboard/monitor/ProcessStatistics.h"

#include "app/Logging.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace {

QByteArray readProcFile(const char* path)
{
    // /proc files report a size of 0: read until the end.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

namespace ProcStat {

bool parseTimes(const QByteArray& stat, quint64* userTicks, quint64* kernelTicks)
{
    const int end = stat.lastIndexOf(')');
    if (end < 0)
        return false;
    // After the name: state (field 3) onwards; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = stat.mid(end + 1).simplified().split(' ');
    if (fields.size() < 13)
        return false;
    bool userOk = false;
    bool kernelOk = false;
    *userTicks = fields.at(11).toULongLong(&userOk);
    *kernelTicks = fields.at(12).toULongLong(&kernelOk);
    return userOk && kernelOk;
}

bool parseResidentPages(const QByteArray& statm, quint64* pages)
{
    const QList<QByteArray> fields = statm.simplified().split(' ');
    if (fields.size() < 2)
        return false;
    bool ok = false;
    *pages = fields.at(1).toULongLong(&ok);
    return ok;
}

} // namespace ProcStat

ProcessStatistics::~ProcessStatistics() = default;

int ProcessStatistics::processorCount() const
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

bool ProcessStatistics::times(quint64* wall, quint64* kernel, quint64* user) const
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    *wall = quint64(now.tv_sec) * 10000000ull + quint64(now.tv_nsec) / 100;
    quint64 userTicks = 0;
    quint64 kernelTicks = 0;
    if (!ProcStat::parseTimes(readProcFile("/proc/self/stat"), &userTicks, &kernelTicks))
        return false;
    const long ticks = sysconf(_SC_CLK_TCK);
    const quint64 per = ticks > 0 ? 10000000ull / quint64(ticks) : 100000ull;
    *kernel = kernelTicks * per;
    *user = userTicks * per;
    return true;
}

quint64 ProcessStatistics::workingSetBytes() const
{
    quint64 pages = 0;
    if (!ProcStat::parseResidentPages(readProcFile("/proc/self/statm"), &pages))
        return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages * quint64(pageSize > 0 ? pageSize : 4096);
}

void ProcessStatistics::setWorkingSetLimits(quint64 minimum, quint64 maximum)
{
    LOG_INFO << "Working-set limits of" << minimum << "to" << maximum << "bytes are not applied on this system";
}
