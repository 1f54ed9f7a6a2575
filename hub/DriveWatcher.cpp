/*
 * Compares successive readings of a mount table and reports the differences as drives added or
 * removed. start opens the table, takes the first reading and sets a notifier on the descriptor;
 * each activation runs rescan.
 */
#include "hub/DriveWatcher.h"

#include "app/Logging.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

DriveWatcher::DriveWatcher(const QString& mountInfoPath, QObject* parent)
    : QObject(parent)
    , m_path(mountInfoPath)
{
}

DriveWatcher::~DriveWatcher()
{
    stop();
}

bool DriveWatcher::start()
{
    if (isRunning())
        return true;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        LOG_WARN << "Drives are not watched: cannot open" << m_path << std::strerror(errno);
        return false;
    }
    // Read after the open, so that a mount falling between the two still raises the condition and
    // is not missed.
    m_drives = MountTable::drives(m_path);
    LOG_INFO << "Watching the drives of" << m_path << "; now:" << m_drives;
    // The kernel raises the urgent-data condition (POLLPRI) on the open table at every mount
    // and unmount of this mount namespace; the condition clears as it is polled.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DriveWatcher::rescan);
    return true;
}

void DriveWatcher::stop()
{
    // The notifier must go before the descriptor it watches is closed.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void DriveWatcher::rescan()
{
    const QStringList now = MountTable::drives(m_path);
    const QStringList before = m_drives;
    // Stored before the signals, so that a handler asking drives() gets the new state.
    m_drives = now;
    for (const QString& drive : before)
        if (!now.contains(drive))
            emit deviceRemoved(drive);
    for (const QString& drive : now)
        if (!before.contains(drive))
            emit deviceAdded(drive);
}
