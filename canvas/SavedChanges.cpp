#include "canvas/SavedChanges.h"

#include "app/Logging.h"
#include "app/ProcessExit.h"
#include "canvas/BoardPersistence.h"
#include "canvas/ServiceWrites.h"
#include "canvas/WriteRetryQueue.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

SavedChanges::SavedChanges(ServiceWrites& writes, WriteRetryQueue& retries, const BoardPersistence& persistence)
    : m_writes(writes)
    , m_retries(retries)
    , m_store(persistence)
{
    connect(&m_writes, &ServiceWrites::unsavedChanged, this, [this](bool unsaved) {
        if (!unsaved)
            _answer();
    });
    // A change given up meanwhile fails the save waiting.
    connect(&m_writes, &ServiceWrites::ended, this, [this](const ServiceWrite*, ServiceWrites::End end) {
        if (end == ServiceWrites::End::GivenUp && m_waiting)
            m_failed = true;
    });
}

void SavedChanges::answerOnceStored(Save save)
{
    m_waiting = true;
    m_save = save;
    m_failed = false;
    if (!m_writes.unsaved())
        _answer();
}

void SavedChanges::_answer()
{
    if (!std::exchange(m_waiting, false))
        return;
    emit answered(m_save, !std::exchange(m_failed, false));
}

void SavedChanges::storeBeforeTheEnd(int waitMs)
{
    if (!m_store.persistence() || m_writes.count() == 0)
        return;
    // The exit task ends the process at its deadline: the log of what is not stored comes first.
    const int remaining = ProcessExit::remainingMs();
    if (remaining >= 0)
        waitMs = std::max(0, remaining - 500);
    LOG_INFO << "Storing" << m_writes.count() << "changes before the end, for" << waitMs << "ms at most";
    m_retries.sendAllNow();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Those refused again meanwhile wait for a retry that would come too late.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (m_writes.onTheirWay() == 0)
            loop.quit();
    });
    deadline.start(waitMs);
    poll.start(10);
    if (m_writes.onTheirWay() > 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}
