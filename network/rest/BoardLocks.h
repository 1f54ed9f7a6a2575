#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

namespace Plovant {

// The board locks the client holds, counted per board: only the first take of a board and the
// release that brings its count back to 0 reach the service. Every access goes through the
// mutex, the counts' own.
class BoardLocks
{
public:
    // True when this take is the board's first and its lock request must be sent; generation
    // then names that request.
    bool take(const QByteArray& boardUuid, const QString& workspaceUuid, quint64* generation);
    // True when this release brings the board's count back to 0 and its unlock must be sent.
    bool release(const QByteArray& boardUuid);
    // Forgets every lock, giving the boards still held with their workspaces.
    QList<QPair<QByteArray, QString>> takeAll();
    // Forgets the lock that the request of this generation took, when the service refused it; a
    // reset and a new lock since then are left alone. True when there was such a lock.
    bool dropRefused(const QByteArray& boardUuid, quint64 generation);
    int count(const QByteArray& boardUuid) const;

private:
    struct Lock
    {
        QString workspaceUuid;
        int count = 0;
        quint64 generation = 0;
    };

    mutable QMutex m_mutex;
    QHash<QByteArray, Lock> m_locks;
    quint64 m_generation = 0;
};

} // namespace Plovant
