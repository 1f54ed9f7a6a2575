/*
 * Checks a timer's notifications, a frame rate counter and a monitor of processor and memory use.
 * The monitor tests run on invented figures: the test keeps a shared handle to them, changes them
 * between calls of sample() and reads the results from the emitted signals. The timer and frame
 * rate item tests depend on a running event loop. The last tests parse sample process texts and
 * then query the real process.
 */
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/monitor/FPSText.h"
#include "whiteboard/monitor/MyTimer.h"
#include "whiteboard/monitor/ProcessStatistics.h"
#include "whiteboard/monitor/ResourcesMonitor.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Figures of a machine the test makes up.
class FakeStatistics : public ProcessStatistics
{
public:
    struct Figures
    {
        // Running totals, not shares: the monitor works with the difference between two samples.
        // Ten million units make one second.
        quint64 wall = 0;
        quint64 kernel = 0;
        quint64 user = 0;
        quint64 workingSet = 0;
        // Each pair of limits the monitor asks for, in order, so that a test can see both the
        // values and how often they were set.
        QList<QPair<quint64, quint64>> limits;
    };

    // The monitor takes sole ownership of this object, so the figures are shared to let the test
    // change them afterwards.
    explicit FakeStatistics(std::shared_ptr<Figures> figures)
        : m_figures(std::move(figures))
    {
    }

    int processorCount() const override { return 4; }
    bool times(quint64* wall, quint64* kernel, quint64* user) const override
    {
        *wall = m_figures->wall;
        *kernel = m_figures->kernel;
        *user = m_figures->user;
        return true;
    }
    quint64 workingSetBytes() const override { return m_figures->workingSet; }
    void setWorkingSetLimits(quint64 minimum, quint64 maximum) override { m_figures->limits.append({ minimum, maximum }); }

private:
    std::shared_ptr<Figures> m_figures;
};

} // namespace

class TestMonitor : public QObject
{
    Q_OBJECT

private slots:
    // The three setters notify differently, and this fixes how: setRepeat signals even when the
    // value stays the same, setRunning only on a change, and setInterval changes the value without
    // signalling intervalChanged.
    void timerDefaults()
    {
        MyTimer timer;
        QCOMPARE(timer.interval(), 1000);
        QVERIFY(!timer.repeat());
        QVERIFY(!timer.running());
        QSignalSpy repeat(&timer, &MyTimer::repeatChanged);
        QSignalSpy running(&timer, &MyTimer::runningChanged);
        QSignalSpy interval(&timer, &MyTimer::intervalChanged);
        timer.setRepeat(false);
        QCOMPARE(repeat.count(), 1);
        timer.setRunning(false);
        QCOMPARE(running.count(), 0);
        timer.setInterval(250);
        QCOMPARE(interval.count(), 0);
        QCOMPARE(timer.interval(), 250);
        timer.restart();
        // A restart counts as two notifications even from a stopped timer, so listeners must read
        // running() rather than toggle on the signal.
        QCOMPARE(running.count(), 2);
        QVERIFY(timer.running());
        timer.setRunning(false);
        QCOMPARE(running.count(), 3);
        QVERIFY(!timer.running());
    }

    void singleShotFiresOnceThenStops()
    {
        MyTimer timer;
        timer.setInterval(30);
        QStringList order;
        connect(&timer, &MyTimer::triggered, this, [&] { order << QStringLiteral("triggered"); });
        connect(&timer, &MyTimer::runningChanged, this, [&] { order << (timer.running() ? QStringLiteral("running") : QStringLiteral("stopped")); });
        QSignalSpy triggered(&timer, &MyTimer::triggered);
        timer.start();
        QVERIFY(triggered.wait(2000));
        // Listeners hear of the shot before they hear of the stop.
        QCOMPARE(order, (QStringList { QStringLiteral("running"), QStringLiteral("triggered"), QStringLiteral("stopped") }));
        // More than three intervals of 30 ms, long enough for an unwanted second shot to appear.
        QVERIFY(!triggered.wait(100));
    }

    void repeatingTimerKeepsRunning()
    {
        MyTimer timer;
        timer.setInterval(20);
        timer.setRepeat(true);
        QSignalSpy triggered(&timer, &MyTimer::triggered);
        timer.setRunning(true);
        QTRY_VERIFY(triggered.count() >= 3);
        QVERIFY(timer.running());
    }

    void frameRateIsTheMeanOfTwoCounts()
    {
        FrameRateCounter counter;
        // 59 paints 16 ms apart, all within the last second...
        for (int i = 0; i < 59; ++i)
            counter.addPaint(i * 16);
        // The mean of the last two counts, 59 and 58, is 58.5 and is cut to 58.
        QCOMPARE(counter.fps(), 58);
        // ...then the 60th: the count changed, reported as the mean (60 + 59) / 2.
        QVERIFY(counter.addPaint(944));
        QCOMPARE(counter.fps(), 59);
        // The next one pushes the first out of the second: sixty again, not reported, though
        // the rate now reads 60.
        QVERIFY(!counter.addPaint(1008));
        QCOMPARE(counter.fps(), 60);
        // Long after, only the last paint is left.
        QVERIFY(counter.addPaint(3000));
        // One paint is left and the count before was 60, so the mean is (1 + 60) / 2, cut to 30.
        QCOMPARE(counter.fps(), 30);
    }

    void frameRateItemReportsOnTheGuiThread()
    {
        QQuickWindow window;
        window.resize(100, 100);
        auto* item = new FPSText(window.contentItem());
        item->setSize(QSizeF(50, 20));
        QThread* reportedOn = nullptr;
        // The direct connection runs the lambda in whichever thread emits. A queued one would run
        // it in the receiver's thread and hide an emission from the render thread.
        connect(item, &FPSText::fpsChanged, this, [&] { reportedOn = QThread::currentThread(); }, Qt::DirectConnection);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(item->fps() > 2);
        QCOMPARE(reportedOn, QThread::currentThread());
        QCOMPARE(item->property("fps").toInt(), item->fps());
    }

    void processShareOfAllProcessors()
    {
        auto figures = std::make_shared<FakeStatistics::Figures>();
        figures->wall = 1000;
        ResourcesMonitor monitor(std::make_unique<FakeStatistics>(figures));
        // Constructing the monitor sets the limits exactly once, to 200 KiB and 1000 MiB.
        QCOMPARE(figures->limits, (QList<QPair<quint64, quint64>> { { 204800, 1048576000 } }));
        QSignalSpy cpu(&monitor, &ResourcesMonitor::cpuProcessUsage);
        // One second of wall time, one second of processor time on four processors.
        figures->wall += 10000000;
        // Kernel and user time are added: 10,000,000 units used out of 4 x 10,000,000 available
        // make 25 percent.
        figures->kernel += 4000000;
        figures->user += 6000000;
        monitor.sample();
        QCOMPARE(cpu.takeFirst().at(0).toDouble(), 25.0);
        // A clock that did not move gives no share rather than a division by zero.
        monitor.sample();
        QCOMPARE(cpu.takeFirst().at(0).toDouble(), 0.0);
    }

    // The second monitor starts when the totals already stand at 10,000,000 and 2,000,000. Its
    // share is 8,000,000 of 4 x 10,000,000, or 20 percent. Measured from zero it would be
    // 10,000,000 of 80,000,000, or 12.5.
    void eachMonitorMeasuresAgainstItsOwnSample()
    {
        auto figures = std::make_shared<FakeStatistics::Figures>();
        ResourcesMonitor first(std::make_unique<FakeStatistics>(figures));
        figures->wall += 10000000;
        figures->user += 2000000;
        ResourcesMonitor second(std::make_unique<FakeStatistics>(figures));
        first.sample();
        QSignalSpy secondCpu(&second, &ResourcesMonitor::cpuProcessUsage);
        figures->wall += 10000000;
        figures->user += 8000000;
        second.sample();
        QCOMPARE(secondCpu.takeFirst().at(0).toDouble(), 20.0);
    }

    // Each row lists the working sets sampled in turn, the warning signals expected in all, and
    // the last usage in whole MiB.
    void memoryWarningAtOneThousandMebibytes_data()
    {
        QTest::addColumn<QList<quint64>>("workingSets");
        QTest::addColumn<QList<bool>>("warnings");
        QTest::addColumn<int>("lastUsage");

        QTest::newRow("exactly at the limit") << QList<quint64> { 1048576000 } << QList<bool> { true } << 1000;
        // Usage is rounded down, to 999 here. A monitor starts out without a warning, so staying
        // below the limit sends no signal at all.
        QTest::newRow("one byte below") << QList<quint64> { 1048575999 } << QList<bool>() << 999;
        // The first value raises the warning and the second keeps it without a signal. The third
        // withdraws it, and the fourth changes nothing and reads 0 MiB.
        QTest::newRow("only on a change") << QList<quint64> { 1048576000, 1100000000, 1048575999, 10 } << QList<bool> { true, false } << 0;
        QTest::newRow("1.5 MiB reads 1") << QList<quint64> { 1572864 } << QList<bool>() << 1;
        // The figure does not fit in 32 bits. Cut to that size it would read 1024 MiB, which still
        // warns, so only the usage column would show the loss.
        QTest::newRow("beyond 4 GiB") << QList<quint64> { 5368709120ull } << QList<bool> { true } << 5120;
    }

    void memoryWarningAtOneThousandMebibytes()
    {
        QFETCH(QList<quint64>, workingSets);
        QFETCH(QList<bool>, warnings);
        QFETCH(int, lastUsage);
        auto figures = std::make_shared<FakeStatistics::Figures>();
        ResourcesMonitor monitor(std::make_unique<FakeStatistics>(figures));
        QSignalSpy warning(&monitor, &ResourcesMonitor::memoryWarning);
        QSignalSpy usage(&monitor, &ResourcesMonitor::memoryProcessUsage);
        for (quint64 bytes : workingSets) {
            figures->workingSet = bytes;
            monitor.sample();
        }
        QList<bool> seen;
        // The const view keeps the loop from detaching and copying the spy's shared list.
        for (const QList<QVariant>& arguments : qAsConst(warning))
            seen << arguments.at(0).toBool();
        QCOMPARE(seen, warnings);
        // Usage is reported for every sample, unlike the warning.
        QCOMPARE(usage.count(), workingSets.size());
        QCOMPARE(usage.last().at(0).toInt(), lastUsage);
    }

    // A second start while running must do no harm, and a single stop has to end both.
    void startsOnceAndStops()
    {
        ResourcesMonitor monitor(std::make_unique<FakeStatistics>(std::make_shared<FakeStatistics::Figures>()));
        QVERIFY(!monitor.isRunning());
        monitor.start();
        monitor.start();
        QVERIFY(monitor.isRunning());
        QSignalSpy usage(&monitor, &ResourcesMonitor::memoryProcessUsage);
        QVERIFY(usage.wait(3000));
        monitor.stop();
        QVERIFY(!monitor.isRunning());
    }

    // User and kernel time are the 12th and 13th fields after the process name. The name stands in
    // parentheses and may itself hold spaces and parentheses, so the fields have to be counted
    // from the last closing one.
    void procStatistics_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<bool>("read");
        QTest::addColumn<quint64>("user");
        QTest::addColumn<quint64>("kernel");

        QTest::newRow("plain") << QByteArray("4321 (tessary) S 1 4321 4321 0 -1 4194560 1 0 0 0 150 37 0 0 20 0 8 0 100 0 0")
                               << true << quint64(150) << quint64(37);
        QTest::newRow("name with spaces and parentheses")
            << QByteArray("77 (a) b (c ) R 1 77 77 0 -1 0 0 0 0 0 9 4 0 0 20 0 1 0 5 0 0") << true << quint64(9) << quint64(4);
        QTest::newRow("cut short") << QByteArray("77 (x) R 1 2 3") << false << quint64(0) << quint64(0);
        QTest::newRow("no name") << QByteArray("garbage") << false << quint64(0) << quint64(0);
    }

    void procStatistics()
    {
        QFETCH(QByteArray, stat);
        QFETCH(bool, read);
        QFETCH(quint64, user);
        QFETCH(quint64, kernel);
        quint64 u = 0;
        quint64 k = 0;
        // User time comes first here, whereas times() hands out kernel time before user time.
        // Swapped arguments would still compile.
        QCOMPARE(ProcStat::parseTimes(stat, &u, &k), read);
        if (read) {
            QCOMPARE(u, user);
            QCOMPARE(k, kernel);
        }
        quint64 pages = 0;
        // The second number is the resident size, counted in pages and not in bytes. A text with
        // only one number is refused.
        QVERIFY(ProcStat::parseResidentPages("1000 250 30 4 0 60 0\n", &pages));
        QCOMPARE(pages, quint64(250));
        QVERIFY(!ProcStat::parseResidentPages("1000", &pages));
    }

    void thisProcess()
    {
        // Created before the statistics are used, so that the log line about the limits is caught.
        MessageCapture lines(QtInfoMsg);
        ProcessStatistics statistics;
        quint64 wall = 0;
        quint64 kernel = 0;
        quint64 user = 0;
        QVERIFY(statistics.times(&wall, &kernel, &user));
        QVERIFY(wall > 0 && kernel + user > 0);
        // Also a check on the unit: a small process counted in pages instead of bytes would stay
        // far below this.
        QVERIFY(statistics.workingSetBytes() > 1024 * 1024);
        QVERIFY(statistics.processorCount() >= 1);
        // Linux keeps no working-set limits: said once in the log, nothing else.
        statistics.setWorkingSetLimits(204800, 1048576000);
        QVERIFY(lines.contains(QStringLiteral("Working-set limits of 204800 to 1048576000 bytes are not applied")));
    }
};

TESSARY_TEST_MAIN(TestMonitor, QGuiApplication)
#include "tst_monitor.moc"
