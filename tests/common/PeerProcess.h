#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

// A test peer of tests/peers/, started by the test itself: a program that ends when its
// standard input closes, so that it never outlives the test process that started it, even one
// that crashed. A Node.js peer prints one line "READY {ports}" once it listens; another program
// (the test XMPP server) is started with launch() and its owner decides when it is ready.
class PeerProcess
{
public:
    // stopGraceMs: how long stop() waits for the peer to end by itself once its input is closed.
    explicit PeerProcess(int stopGraceMs = 3000);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The environment of the program started next (the test process's own unless set).
    void setEnvironment(const QProcessEnvironment& environment) { m_process.setProcessEnvironment(environment); }
    // Starts node with the script (its engine set to favour memory over speed,
    // --optimize-for-size) and waits for the READY line, which names every port of requiredPorts
    // (any port at all without them).
    bool start(const QString& script, const QStringList& arguments, const QStringList& requiredPorts = {},
               int timeoutMs = 20000);
    // Starts the program (name: what the error text calls it), its standard input kept open.
    bool launch(const QString& program, const QStringList& arguments, const QString& name,
                QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    // For a launched program: waits until it accepts connections on every port; false when it
    // ends first or the time runs out.
    bool waitForPorts(std::initializer_list<quint16> ports, int timeoutMs = 20000) const;
    // Closes its standard input and waits for it to end (then terminates it, then kills it).
    void stop();
    // Ends it at once, as a crash would: no goodbye to anyone.
    void kill();
    bool isRunning() const;
    // The peer's process id while it runs, else 0.
    qint64 processId() const { return m_process.processId(); }

    QJsonObject ports() const { return m_ports; }
    quint16 port(const char* name) const;
    QString errorText() const { return m_error; }

    // One request of a control interface: plain HTTP with JSON in and out, on loopback, with the
    // peer's secret ("Authorization: Bearer <secret>") when one is given. Blocks up to timeoutMs
    // without running the event loop; an undefined value when it fails.
    static QJsonValue control(quint16 port, const QByteArray& verb, const QByteArray& path,
                              const QJsonValue& body = QJsonValue(), int timeoutMs = 10000,
                              const QByteArray& secret = QByteArray());

    // A new secret for a peer's control port (64 hex digits), for the environment of the peer
    // that takes it: a command line is readable by every user of the machine.
    static QByteArray newControlSecret();

    // Runs the event loop until the condition holds (true) or the time is up (false); the
    // condition usually asks a peer's control interface for its record.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

    // A test PKI under the build tree, made once by "sh makeScript folder arguments...", which
    // writes folder/complete last. True when it is there.
    static bool ensurePki(const QString& makeScript, const QString& folder, const QStringList& arguments = {});

    // A loopback port that was free a moment ago, for a program that takes its ports from its
    // configuration.
    static quint16 freePort();

    // "node", or $TESSARY_NODE.
    static QString nodeProgram();

private:
    QProcess m_process;
    int m_stopGraceMs;
    QJsonObject m_ports;
    QString m_error;
};
