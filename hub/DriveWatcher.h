#pragma once

#include "hub/MountTable.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// Tells the file chooser when a drive arrives or leaves (DEVICE_WATCHER). The kernel marks its
// mount table as changed with an urgent-data condition on an open mountinfo file; the watcher
// waits for it on the GUI thread's event loop, reads the table again and reports each drive
// (MountTable::isDrive) that came or went by its mount point.
class DriveWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DriveWatcher(const QString& mountInfoPath = MountTable::selfMountInfo, QObject* parent = nullptr);
    ~DriveWatcher() override;

    // Reads the drives there are now and starts watching; false, with a log line, when the
    // table cannot be opened.
    bool start();
    void stop();
    bool isRunning() const { return m_notifier != nullptr; }
    // The drives as last read.
    QStringList drives() const { return m_drives; }
    // Reads the table again and reports the drives that came and went since the last reading.
    void rescan();

signals:
    // dev: the drive's mount point.
    void deviceAdded(const QString& dev);
    void deviceRemoved(const QString& dev);

private:
    QString m_path;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QStringList m_drives;
};
