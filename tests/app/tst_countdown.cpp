// Time-outs that a test's clock can drive: a countdown expires once per start that is neither
// stopped nor replaced, at its deadline on the manual clock or on real time without one, and an
// action whose context is gone never runs.

#include "app/Countdown.h"
#include "app/ManualClock.h"
#include "tests/common/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestCountdown : public QObject
{
    Q_OBJECT

private slots:
    void onTheManualClock_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("expiries");
        QTest::addColumn<int>("pending");
        // start <ms>, stop, advance <ms>; one countdown
        QTest::newRow("expires at its deadline") << "start 100;advance 99;advance 1" << 1 << 0;
        QTest::newRow("a new start replaces the first") << "start 100;advance 60;start 100;advance 60;advance 40" << 1 << 0;
        QTest::newRow("stopped") << "start 100;stop;advance 1000" << 0 << 0;
        QTest::newRow("each start expires once") << "start 10;advance 10;advance 10;start 10;advance 100" << 2 << 0;
        QTest::newRow("not yet") << "start 100;advance 50" << 0 << 1;
    }

    void onTheManualClock()
    {
        QFETCH(QString, steps);
        QFETCH(int, expiries);
        QFETCH(int, pending);
        ManualClock clock;
        Countdown countdown;
        countdown.setClock(&clock);
        QSignalSpy expired(&countdown, &Countdown::expired);
        for (const QString& step : steps.split(';')) {
            const QStringList words = step.split(' ');
            if (words.first() == "start")
                countdown.start(words.last().toInt());
            else if (words.first() == "stop")
                countdown.stop();
            else
                clock.advance(words.last().toInt());
        }
        QCOMPARE(expired.count(), expiries);
        QCOMPARE(countdown.isActive(), pending > 0);
    }

    // Actions fall due in deadline order, those added meanwhile included; a gone context's never.
    void clockRunsActionsInOrder()
    {
        ManualClock clock;
        QStringList ran;
        auto gone = std::make_unique<QObject>();
        ManualClock::after(&clock, 30, &clock, [&] { ran << "30"; });
        ManualClock::after(&clock, 10, &clock, [&] {
            ran << "10";
            ManualClock::after(&clock, 5, &clock, [&] { ran << "15"; });
        });
        ManualClock::after(&clock, 20, gone.get(), [&] { ran << "20"; });
        gone.reset();
        QCOMPARE(clock.pendingCount(), 2);
        clock.advance(30);
        QCOMPARE(ran, QStringList({ "10", "15", "30" }));
        QCOMPARE(clock.now(), 30);
    }

    void onRealTime()
    {
        Countdown countdown;
        QSignalSpy expired(&countdown, &Countdown::expired);
        countdown.start(20);
        QVERIFY(expired.wait(5000));
        QCOMPARE(expired.count(), 1);
        QVERIFY(!countdown.isActive());
    }
};

TESSARY_TEST_MAIN(TestCountdown, QCoreApplication)
#include "tst_countdown.moc"
