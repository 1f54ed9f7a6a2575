#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// A hub with its board synchronisation as a process of its own (sync_hub_driver): the commands it
// is sent, one JSON object a line, and every event it wrote back, in order. Its log lines go to
// <build>/test-output/<logName>.log, the commands and events (each line with a "<" or ">" and the
// time in milliseconds since the start) to <logName>.events beside it.
class SyncHubProcess
{
public:
    SyncHubProcess() = default;
    ~SyncHubProcess();
    SyncHubProcess(const SyncHubProcess&) = delete;
    SyncHubProcess& operator=(const SyncHubProcess&) = delete;

    // index names the hub in the shape ids it draws; options go to the driver as they are.
    bool start(const QString& settings, const QString& data, int index, const QString& logName,
               const QStringList& options = QStringList());
    // Closes its input and waits for it to end.
    void stop();
    // Once it has ended (a quit): started again as it was, its events going on after the earlier
    // ones (a "ready" again, then its sign-in).
    bool restart();

    void send(const QJsonObject& command);

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // How the process ended ("running" while it runs): its exit code, or the crash.
    QString ending() const;
    // While it runs: every thread's stack, written beside its log (<logName>.stacks) by gdb where
    // the machine has it; the file's path, or why there is none.
    QString writeStacks();

    int size() const { return m_events.size(); }
    const QList<QJsonObject>& events() const { return m_events; }

    // The index of the first event from `from` on that the predicate takes; -1 when none comes
    // within the time or the process has ended.
    int waitFor(const std::function<bool(const QJsonObject&)>& predicate, int from = 0, int timeoutMs = 30000);
    int waitForMark(const QString& mark, int from = 0, int timeoutMs = 30000);
    // The index of the last event with that mark; -1 when there is none.
    int last(const QString& mark) const;

private:
    bool _launch();
    void _read();

    QProcess m_process;
    QString m_logPath;
    QStringList m_arguments;
    QFile m_journal;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QList<QJsonObject> m_events;
};
