#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Another process as /proc tells it: its memory, and the processes it started (its descendants),
// for tests that hold a peer to bounds it must keep.
class ProcessWatch
{
public:
    // One process, told apart from a later one with the same id by its start time.
    struct Entry
    {
        qint64 pid = 0;
        QByteArray name;     // the command's name (/proc/<pid>/comm)
        qint64 startTime = 0; // clock ticks after boot
        bool ended = false;   // ended, not yet reaped by its parent
    };

    explicit ProcessWatch(qint64 pid) : m_pid(pid) { }

    // Kibibytes of the process's resident set now (VmRSS) and at its highest (VmHWM); -1 when
    // /proc does not tell.
    qint64 residentKib() const;
    qint64 peakResidentKib() const;
    // Sets the process's peak back to its present resident set; false when the kernel refuses.
    bool resetPeak() const;

    // Every process below this one (children, their children ...), now.
    QList<Entry> descendants() const;
    // Those named so that still run.
    QList<Entry> descendants(const QByteArray& name) const;

    // Whether that process (the same one, not a later process given its id) still runs.
    static bool isRunning(const Entry& entry);
    // The soft bound of that process's address space in bytes (/proc/<pid>/limits, "Max address
    // space"): -1 when it has none, 0 when /proc does not tell.
    static qint64 addressSpaceLimit(const Entry& entry);

private:
    qint64 m_pid;
};
