#include "app/TurnBudget.h"
#include "tests/common/TestEnvironment.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A job done a slice at a time on a zero timer, as the program's sliced work is: each slice asks
// for its deadline and works in pieces of pieceNs until it has passed (one piece at least).
struct SlicedJob
{
    QTimer timer;
    int ownMs = 6;
    // What each slice was granted, in nanoseconds, with the turn it ran in.
    std::vector<std::pair<int, qint64>> grants;
    int pieces = 0;
};

void work(qint64 ns)
{
    QElapsedTimer spent;
    spent.start();
    while (spent.nsecsElapsed() < ns) {
    }
}

} // namespace

class TestTurnBudget : public QObject
{
    Q_OBJECT

private slots:
    // Four jobs that would each take 6 ms a turn share the turn's budget: what a turn grants them
    // together stays within it (one piece each past their deadlines aside), none is granted more
    // than an even share of it, and every one of them works in every turn. What a slice is granted
    // only shrinks when the machine is busy (the turn's time runs on while the thread waits).
    void slicesShareOneTurn()
    {
        constexpr qint64 pieceNs = 100000;
        constexpr int jobs = 4;
        // The turns, numbered as the budget counts them: one a pass of the event loop.
        int turn = 0;
        QMetaObject::Connection turns = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                                [&turn] { ++turn; });

        std::vector<std::unique_ptr<SlicedJob>> all;
        for (int j = 0; j < jobs; ++j) {
            auto job = std::make_unique<SlicedJob>();
            SlicedJob* self = job.get();
            job->timer.setInterval(0);
            connect(&job->timer, &QTimer::timeout, [self, &turn] {
                const QDeadlineTimer deadline = TurnBudget::slice(self->ownMs);
                self->grants.emplace_back(turn, deadline.remainingTimeNSecs());
                do {
                    work(pieceNs);
                    ++self->pieces;
                } while (!deadline.hasExpired());
            });
            job->timer.start();
            all.push_back(std::move(job));
        }
        QTest::qWait(400);
        for (auto& job : all)
            job->timer.stop();
        disconnect(turns);

        // The turns every job ran in, but the first few (the budget learns how many share it).
        const int from = 3;
        QMap<int, qint64> granted;
        QMap<int, int> slices;
        const qint64 share = qint64(TurnBudget::turnMs) * 1000000 / jobs;
        for (int j = 0; j < jobs; ++j)
            for (const auto& [at, ns] : all[std::size_t(j)]->grants)
                if (at >= from) {
                    granted[at] += ns;
                    ++slices[at];
                    QVERIFY2(ns <= share, qPrintable(QStringLiteral("job %1 granted %2 ms in turn %3").arg(j).arg(double(ns) / 1e6).arg(at)));
                }
        QVERIFY2(granted.size() >= 5, qPrintable(QStringLiteral("only %1 turns").arg(granted.size())));
        for (auto it = granted.cbegin(); it != granted.cend(); ++it) {
            QVERIFY2(it.value() <= qint64(TurnBudget::turnMs) * 1000000,
                     qPrintable(QStringLiteral("turn %1 granted %2 ms to %3 slices").arg(it.key()).arg(double(it.value()) / 1e6).arg(slices[it.key()])));
            QCOMPARE(slices[it.key()], jobs);
        }
        for (const auto& job : all)
            QVERIFY(job->pieces > 0);
    }

    // After turns with nothing done a slice at a time, a slice gets what it asks for.
    void restsWhenNothingIsSliced()
    {
        QTest::qWait(20);
        QCOMPARE(TurnBudget::lastTurnSlices(), 0);
        const QDeadlineTimer deadline = TurnBudget::slice(3);
        QVERIFY(deadline.remainingTimeNSecs() > 2000000);
        QVERIFY(deadline.remainingTimeNSecs() <= 3000000);
    }
};

TESSARY_TEST_MAIN(TestTurnBudget, QCoreApplication)
#include "tst_turnbudget.moc"
