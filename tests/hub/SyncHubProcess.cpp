/*
 * Runs the driver as a child process and talks to it in lines: commands go to its standard input,
 * and its standard output is split into events. The events are only ever appended to one list, so
 * an index into it stays valid, even across a restart. Waiting means searching that list while the
 * Qt event loop runs, since it is the loop that delivers new output to the reader. start has to
 * come first: it sets the paths, journal, clock and arguments that the other calls and a restart
 * rely on.
 */
#include "tests/hub/SyncHubProcess.h"

#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

SyncHubProcess::~SyncHubProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

bool SyncHubProcess::start(const QString& settings, const QString& data, int index, const QString& logName,
                           const QStringList& options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(environment);
    // Its log lines are many: kept in a file of the build's test output.
    QDir().mkpath(buildTree() + QStringLiteral("/test-output"));
    m_process.setStandardErrorFile(buildTree() + QStringLiteral("/test-output/") + logName + QStringLiteral(".log"));
    m_logPath = buildTree() + QStringLiteral("/test-output/") + logName;
    m_journal.setFileName(m_logPath + QStringLiteral(".events"));
    m_journal.open(QIODevice::WriteOnly | QIODevice::Truncate);
    m_clock.start();
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { _read(); });
    m_arguments = QStringList { "--settings", settings, "--data", data, "--index", QString::number(index) } + options;
    return _launch();
}

bool SyncHubProcess::restart()
{
    // Empty arguments mean that start was never called, so there is nothing to repeat.
    if (isRunning() || m_arguments.isEmpty())
        return false;
    // Half a line left by the ended process would otherwise be joined to the first line of the new
    // one.
    m_pending.clear();
    // Appends, where start truncates, so the log of the earlier run is kept.
    m_process.setStandardErrorFile(m_logPath + QStringLiteral(".log"), QIODevice::Append);
    m_journal.write("= " + QByteArray::number(m_clock.elapsed()) + " started again\n");
    return _launch();
}

bool SyncHubProcess::_launch()
{
    // Taken before the launch, so that the "ready" of an earlier run is not mistaken for this
    // one's.
    const int from = m_events.size();
    m_process.start(buildTree() + QStringLiteral("/tests/hub/sync_hub_driver"), m_arguments);
    return m_process.waitForStarted(10000)
        && waitFor([](const QJsonObject& event) { return event.value(QStringLiteral("ready")).toBool(); }, from) >= 0;
}

void SyncHubProcess::stop()
{
    // The driver sees the end of its input and can finish by itself; it is killed only after 10
    // seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

QString SyncHubProcess::ending() const
{
    if (isRunning())
        return QStringLiteral("running");
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed (%1)").arg(m_process.errorString());
    return QStringLiteral("ended with %1").arg(m_process.exitCode());
}

QString SyncHubProcess::writeStacks()
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty() || !isRunning())
        return QStringLiteral("no stacks (%1)").arg(gdb.isEmpty() ? QStringLiteral("no gdb") : ending());
    QProcess debugger;
    debugger.setStandardOutputFile(m_logPath + QStringLiteral(".stacks"));
    debugger.start(gdb, { "-batch", "-p", QString::number(m_process.processId()), "-ex", "thread apply all bt 40" });
    if (!debugger.waitForFinished(60000))
        debugger.kill();
    return m_logPath + QStringLiteral(".stacks");
}

void SyncHubProcess::send(const QJsonObject& command)
{
    const QByteArray line = QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n';
    m_journal.write("< " + QByteArray::number(m_clock.elapsed()) + ' ' + line);
    m_journal.flush();
    m_process.write(line);
}

int SyncHubProcess::waitFor(const std::function<bool(const QJsonObject&)>& predicate, int from, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // The list is searched before the time and the process are checked, so an event already
        // received is found even after the driver has ended or with a timeout of 0.
        for (int i = from; i < m_events.size(); ++i)
            if (predicate(m_events.at(i)))
                return i;
        if (timer.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
            return -1;
        QTest::qWait(5);
    }
}

int SyncHubProcess::waitForMark(const QString& mark, int from, int timeoutMs)
{
    return waitFor([&mark](const QJsonObject& event) { return event.value(QStringLiteral("mark")).toString() == mark; }, from,
                   timeoutMs);
}

int SyncHubProcess::last(const QString& mark) const
{
    for (int i = m_events.size() - 1; i >= 0; --i)
        if (m_events.at(i).value(QStringLiteral("mark")).toString() == mark)
            return i;
    return -1;
}

void SyncHubProcess::_read()
{
    // Output arrives in arbitrary pieces. What follows the last newline waits in m_pending: after
    // "READY\nEVE" one event is added and "EVE" stays for the next read.
    m_pending += m_process.readAllStandardOutput();
    int end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        // A dump is long and asked for often: its start says enough.
        m_journal.write("> " + QByteArray::number(m_clock.elapsed()) + ' ' + (line.startsWith("EVENT {\"dump\"") ? line.left(400) : line)
                        + '\n');
        m_journal.flush();
        if (line == "READY")
            m_events.append(QJsonObject { { QStringLiteral("ready"), true } });
        else if (line.startsWith("EVENT "))
            m_events.append(QJsonDocument::fromJson(line.mid(6)).object());
    }
}
