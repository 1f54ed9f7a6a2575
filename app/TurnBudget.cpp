#include "app/TurnBudget.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

TurnBudget* TurnBudget::_instance()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    // Made again should the application it belonged to have gone.
    static QPointer<TurnBudget> budget;
    if (!budget)
        budget = new TurnBudget(application);
    return budget;
}

QDeadlineTimer TurnBudget::slice(int ownMs)
{
    TurnBudget* budget = _instance();
    return budget ? budget->_slice(ownMs) : QDeadlineTimer(ownMs, Qt::PreciseTimer);
}

int TurnBudget::lastTurnSlices()
{
    TurnBudget* budget = _instance();
    return budget ? budget->m_lastTurnSlices : 0;
}

TurnBudget::TurnBudget(QObject* parent)
    : QObject(parent)
{
    m_turn.start();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &TurnBudget::_nextTurn);
}

QDeadlineTimer TurnBudget::_slice(int ownMs)
{
    // The first slice of a turn: the turn's share starts with it.
    if (m_slices++ == 0)
        m_turn.start();
    const qint64 turnNs = qint64(turnMs) * 1000000;
    const qint64 left = std::max<qint64>(0, turnNs - m_turn.nsecsElapsed());
    const qint64 share = turnNs / std::max(1, m_lastTurnSlices);
    QDeadlineTimer deadline(Qt::PreciseTimer);
    deadline.setPreciseRemainingTime(0, std::min({ qint64(ownMs) * 1000000, share, left }), Qt::PreciseTimer);
    return deadline;
}

void TurnBudget::_nextTurn()
{
    m_lastTurnSlices = m_slices;
    m_slices = 0;
}
