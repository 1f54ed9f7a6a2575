#pragma once

#include "tests/common/PeerProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>

// The real-time room server (tests/peers/socketio: socket.io from npm, namespace "/hub"), one
// or more per test process on ephemeral loopback ports; it ends with this object, or by itself
// when the test process is gone. Its wss listeners use the test PKI of CloudStandIn. Its control
// port takes the secret this object makes for it (a new one for each start), given to the server
// through its environment.
class SocketIOStandIn
{
public:
    struct Options
    {
        int pingIntervalMs = 25000;
        int pingTimeoutMs = 20000;
        qint64 maxBufferBytes = 1000000; // the server's limit of an incoming message
    };

    static constexpr const char* proxyUser = "proxy-user";
    static constexpr const char* proxyPassword = "proxy-pass";

    // tests/peers/socketio in the source tree.
    static QString peerFolder();

    // Before start: whether the server keeps a record of what it receives, which received() and
    // events() read (the tests' servers do; a person's room server, scripts/run, keeps none).
    void setRecord(bool record) { m_record = record; }
    bool start();
    bool start(const Options& options);
    void stop();
    // Ends the server at once, as a crash would; restart() brings up a new one on the same ports,
    // with no rooms and an empty record.
    void kill();
    bool restart();
    bool isRunning() const { return m_process.isRunning(); }
    QString errorText() const { return m_error; }

    quint16 securePort() const { return m_process.port("secure"); }
    quint16 plainPort() const { return m_process.port("plain"); }
    quint16 untrustedPort() const { return m_process.port("untrusted"); }
    quint16 relayPort() const { return m_process.port("relay"); }
    quint16 proxyPort() const { return m_process.port("proxy"); }
    quint16 controlPort() const { return m_process.port("control"); }
    // The secret every control request carries, for a test of the port itself.
    QByteArray controlSecret() const { return m_controlSecret; }
    // The server's process (node), while it runs; 0 otherwise.
    qint64 processId() const { return m_process.processId(); }
    // "https://127.0.0.1:<port>" (wss), "http://..." (ws), and the certificate nobody trusts.
    QUrl secureUrl() const;
    QUrl plainUrl() const;
    QUrl untrustedUrl() const;
    // ws through the relay that can turn into a black hole.
    QUrl relayUrl() const;

    QJsonValue control(const QByteArray& verb, const QByteArray& path, const QJsonValue& body = QJsonValue());
    // Everything recorded, in order: {kind: "engine" | "connect" | "disconnect" | "event" | "proxy", ...}.
    QJsonArray received();
    // The recorded events of that name: {sid, event, args, rooms}.
    QJsonArray events(const QString& name);
    void clearReceived();
    // {room: [socket ids]}; a room is "<workspaceUuid>/<boardUuid>".
    QJsonObject rooms();
    // Runs the event loop until the record satisfies the predicate.
    bool waitFor(const std::function<bool(const QJsonArray& received)>& predicate, int timeoutMs = 10000);
    bool waitForEvents(const QString& name, int count, int timeoutMs = 10000);

    // Closes every client connection at once.
    void drop();
    // Delays the namespace's connect answer and every relayed command.
    void setDelay(int ms);
    // The relay keeps its connections but passes nothing: a server that hangs.
    void setRelayBlackhole(bool blackhole);
    void push(const QString& event, const QJsonArray& args, const QString& room = QString());
    void pushLarge(const QString& event, int length, const QString& room = QString());
    // Sends data as one Engine.IO message ("4" + data) to every client.
    void sendRaw(const QString& data);
    // Emits count events as fast as the clients read them (every "%N%" in a text argument
    // becomes the event's number, from 0) and returns once every receiving client has read
    // them all: {sent, ms}, undefined when it failed. Blocks without running the event loop; may
    // be called from another thread while this one runs it.
    QJsonValue flood(const QString& event, const QJsonArray& args, int count, const QString& room = QString(),
                     int timeoutMs = 600000);
    // Pushes the event every 200 ms until arrived() holds, running the event loop without sleeps
    // meanwhile: a mark behind a flood, which may find no room at first.
    bool pushUntil(const QString& event, const QJsonArray& args, const QString& room, const std::function<bool()>& arrived,
                   int timeoutMs = 30000);

private:
    bool _startPrivate(const QJsonObject& ports);

    PeerProcess m_process;
    Options m_options;
    QJsonObject m_ports;
    QByteArray m_controlSecret;
    bool m_record = true;
    QString m_error;
};
