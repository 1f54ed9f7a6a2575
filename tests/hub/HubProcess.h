#pragma once

#include "tests/hub/HubPeers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A hub run as a process of its own (hub_driver): its own settings file, data folder and account.
// The test sends it the controller's operations and reads back every signal with the four
// statuses after it, and every call-bridge operation.
class HubProcess
{
public:
    struct Event
    {
        QString signal;      // empty for a bridge operation
        QJsonArray args;
        QString bridge;      // the operation, for a bridge event
        QString mark;        // the driver's own marks ("login")
        qint64 ns = 0;       // monotonic clock
        QList<int> status;   // call, workspace, invitation, file invitation
    };

    HubProcess(HubPeers& peers, const TestHubAccount& account, const QStringList& options = QStringList(),
               const QVariantMap& extraSettings = QVariantMap());
    ~HubProcess();
    HubProcess(const HubProcess&) = delete;
    HubProcess& operator=(const HubProcess&) = delete;

    // Before start: another driver program than hub_driver (one that takes its options and
    // commands), by path.
    void setProgram(const QString& program) { m_program = program; }
    bool start();
    // Closes its input and waits for it to end.
    void stop();
    const TestHubAccount& account() const { return m_account; }

    void call(const QString& name, const QJsonArray& args = QJsonArray());
    void set(const QString& name, const QJsonValue& value);
    void advance(qint64 ms);
    void report(const QString& bridgeEvent, const QString& message = QString());
    // Signs in as the screens do: login, then xmppConnect on loginOk; true on loginFullDone.
    bool signIn(int timeoutMs = 15000);

    QList<Event> events();
    // The arguments of the event at index; empty for -1 (an event that did not come).
    QJsonArray argsAt(int index);
    // The index of the first event from `from` on that the predicate takes; -1 when none comes
    // within the time.
    int waitFor(const std::function<bool(const Event&)>& predicate, int from = 0, int timeoutMs = 10000);
    int waitForSignal(const QString& signal, int from = 0, int timeoutMs = 10000);
    // The signal names from index on, those of interest only when given.
    QStringList signalNames(int from = 0, const QStringList& ofInterest = QStringList());
    QStringList bridgeOperations(int from = 0);
    // The statuses after the last event read: call, workspace, invitation, file invitation.
    QList<int> status();
    int mark() { return events().size(); }

    // The caller calls the callee, which accepts on callReceived; true once both controllers are
    // connected. With fake bridges the test reports both bridges connected once the caller has
    // the answer; real bridges connect by themselves.
    enum class Bridges { Fake, Real };
    static bool connectCall(HubProcess& caller, HubProcess& callee, Bridges bridges, int timeoutMs = 10000);
    // The rows of a test of a call that either side ends: the column "callerHangsUp".
    static void addHangUpRows();

private:
    void _send(const QJsonObject& command);
    void _read();

    HubPeers& m_peers;
    TestHubAccount m_account;
    QStringList m_options;
    QString m_program;
    QTemporaryDir m_folder;
    QString m_settings;
    QProcess m_process;
    QByteArray m_pending;
    bool m_ready = false;
    QList<Event> m_events;
};
