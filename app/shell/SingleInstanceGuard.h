#pragma once

#include <QString>

// Keeps a second instance from starting. The guard is an exclusive lock on a file named after
// the key, held for the life of the process: the kernel drops it when the process ends, however
// it ends, so a crashed or killed run never blocks the next start.
class SingleInstanceGuard
{
public:
    SingleInstanceGuard(const QString& folder, const QString& key);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process now holds the guard; false when another instance holds it or the
    // lock file cannot be made.
    bool tryAcquire();

private:
    QString m_path;
    int m_fd = -1;
};
