/*
 * Reads another process's memory figures and descendants from the text files under Linux's /proc,
 * afresh on each call, so nothing is cached between calls. Memory queries look up one labelled
 * line of the status file. The process tree is built from the parent id in each stat file, and an
 * id paired with its start time identifies a process, as the kernel reuses ids. A process that
 * vanishes while it is being read simply gives empty text, which the parsers turn into their "not
 * known" results.
 */
#include "tests/common/ProcessWatch.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

QByteArray readProc(qint64 pid, const char* file)
{
    QFile proc(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return proc.open(QIODevice::ReadOnly) ? proc.readAll() : QByteArray();
}

qint64 statusKib(qint64 pid, const QByteArray& field)
{
    // A line such as "VmRSS:    5120 kB" loses its label and padding, and the part before the
    // blank gives 5120. An unreadable file has no matching line and ends in -1.
    for (const QByteArray& line : readProc(pid, "status").split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The parent's id and the start time of a process, from /proc/<pid>/stat (whose second field, the
// name in parentheses, may hold blanks: the fields after its closing parenthesis count).
bool parentAndStart(qint64 pid, qint64* parent, qint64* startTime)
{
    const QByteArray stat = readProc(pid, "stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skipping the parenthesis and the blank makes index 0 field 3 of stat, so field n sits at
    // index n - 3: the parent (4) at 1, the start time (22) at 19.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the name: state (3), ppid (4) ... starttime (22).
    if (fields.size() < 20)
        return false;
    *parent = fields.at(1).toLongLong();
    *startTime = fields.at(19).toLongLong();
    return true;
}

} // namespace

qint64 ProcessWatch::residentKib() const
{
    return statusKib(m_pid, "VmRSS:");
}

qint64 ProcessWatch::peakResidentKib() const
{
    return statusKib(m_pid, "VmHWM:");
}

bool ProcessWatch::resetPeak() const
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(m_pid));
    // "5" sets the peak back to the present resident set.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// One pass over /proc groups the processes by parent, then a breadth-first walk from m_pid
// collects them, parents before their children. The watched process itself is not in the list. A
// process whose parent ended has been given another parent and may no longer be found here.
QList<ProcessWatch::Entry> ProcessWatch::descendants() const
{
    QHash<qint64, QList<Entry>> children;
    const QStringList ids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        bool number = false;
        const qint64 pid = id.toLongLong(&number);
        qint64 parent = 0;
        Entry entry;
        if (!number || !parentAndStart(pid, &parent, &entry.startTime))
            continue;
        entry.pid = pid;
        entry.name = readProc(pid, "comm").trimmed();
        entry.ended = !isRunning(entry);
        children[parent].append(entry);
    }
    QList<Entry> found;
    QList<qint64> pending { m_pid };
    while (!pending.isEmpty()) {
        for (const Entry& child : children.value(pending.takeFirst())) {
            found.append(child);
            pending.append(child.pid);
        }
    }
    return found;
}

QList<ProcessWatch::Entry> ProcessWatch::descendants(const QByteArray& name) const
{
    QList<Entry> named;
    // The kernel cuts comm to 15 bytes, so a longer program name has to be given in its cut form
    // to match.
    for (const Entry& entry : descendants())
        if (entry.name == name && !entry.ended)
            named.append(entry);
    return named;
}

bool ProcessWatch::isRunning(const Entry& entry)
{
    qint64 parent = 0;
    qint64 startTime = 0;
    if (!parentAndStart(entry.pid, &parent, &startTime) || startTime != entry.startTime)
        return false;
    // A process that ended but was not yet reaped by its parent is not running.
    const QByteArray stat = readProc(entry.pid, "stat");
    return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

qint64 ProcessWatch::addressSpaceLimit(const Entry& entry)
{
    const QByteArray field("Max address space");
    for (const QByteArray& line : readProc(entry.pid, "limits").split('\n')) {
        if (!line.startsWith(field))
            continue;
        // The line holds the soft limit, the hard limit and the unit; the first word after the
        // label is the soft one.
        const QByteArray soft = line.mid(field.size()).simplified().split(' ').value(0);
        return soft == "unlimited" ? -1 : soft.toLongLong();
    }
    return 0;
}
