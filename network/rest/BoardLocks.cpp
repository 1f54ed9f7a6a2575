#include "network/rest/BoardLocks.h"

#include <QMutexLocker>

namespace Plovant {

bool BoardLocks::take(const QByteArray& boardUuid, const QString& workspaceUuid, quint64* generation)
{
    QMutexLocker locker(&m_mutex);
    Lock& lock = m_locks[boardUuid];
    const bool first = lock.count == 0;
    if (first) {
        lock.workspaceUuid = workspaceUuid;
        lock.generation = ++m_generation;
        *generation = lock.generation;
    }
    ++lock.count;
    return first;
}

bool BoardLocks::release(const QByteArray& boardUuid)
{
    QMutexLocker locker(&m_mutex);
    auto lock = m_locks.find(boardUuid);
    if (lock == m_locks.end() || lock->count == 0)
        return false;
    if (--lock->count > 0)
        return false;
    m_locks.erase(lock);
    return true;
}

QList<QPair<QByteArray, QString>> BoardLocks::takeAll()
{
    QMutexLocker locker(&m_mutex);
    QList<QPair<QByteArray, QString>> held;
    for (auto lock = m_locks.cbegin(); lock != m_locks.cend(); ++lock)
        if (lock->count > 0)
            held.append({ lock.key(), lock->workspaceUuid });
    m_locks.clear();
    return held;
}

bool BoardLocks::dropRefused(const QByteArray& boardUuid, quint64 generation)
{
    QMutexLocker locker(&m_mutex);
    auto lock = m_locks.find(boardUuid);
    if (lock == m_locks.end() || lock->generation != generation)
        return false;
    m_locks.erase(lock);
    return true;
}

int BoardLocks::count(const QByteArray& boardUuid) const
{
    QMutexLocker locker(&m_mutex);
    return m_locks.value(boardUuid).count;
}

} // namespace Plovant
