#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>

// The share of a turn of the GUI thread's event loop that work done a slice at a time may take,
// all of it together: the retries of refused writes, shapes put back, decoded shapes handed over,
// objects deleted. Each slice asks for its deadline as it starts. A turn's share is split evenly
// between the slices the last turn ran, and none gets more than it asks for or than the turn has
// left; each still does one piece of work past its deadline, so none waits for good. Without it,
// four such slices in one turn took their budgets one after another and held the thread for 20 to
// 30 ms. A turn is a pass of the event loop: it ends as the loop wakes for the next one (its
// dispatcher's awake, said once a pass whether the loop waited or not). The GUI thread's turns
// only: a slice on another thread takes what it asks for.
class TurnBudget : public QObject
{
    Q_OBJECT

public:
    // What all the slices of one turn may take together.
    static constexpr int turnMs = 8;

    // The deadline of a slice that starts now and would take ownMs at most.
    static QDeadlineTimer slice(int ownMs);

    // The slices the GUI thread's last turn ran.
    static int lastTurnSlices();

private:
    explicit TurnBudget(QObject* parent);
    // The GUI thread's (made on first use); null on any other thread.
    static TurnBudget* _instance();
    QDeadlineTimer _slice(int ownMs);
    void _nextTurn();

    QElapsedTimer m_turn;
    int m_slices = 0;
    int m_lastTurnSlices = 0;
};
