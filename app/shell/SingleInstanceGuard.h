#pragma once

#include <QString>

// Keeps a second instance from starting. The guard is an exclusive lock on a file named after
// the key, held for the life of the process: the kernel drops it when the process ends, however
// it ends, so a crashed or killed run never blocks the next start.
class SingleInstanceGuard
{
public:
    enum class Result {
        Acquired,      // this process now holds the guard
        HeldElsewhere, // another instance holds it
        Failed,        // the lock file cannot be made or locked; error() says why
    };

    SingleInstanceGuard(const QString& folder, const QString& key);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    Result tryAcquire();

    QString path() const { return m_path; }
    // Why the last tryAcquire failed, as the system said it.
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
