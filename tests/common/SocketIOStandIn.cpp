/*
 * Runs the Node room server as a child process and steers it through requests to its control port.
 * Both start() overloads and restart() end in _startPrivate(), which checks the prerequisites,
 * makes a new control secret and launches server.js. Pushes, delays, drops and queries then carry
 * that secret. The record of received messages lives in the server, so each query fetches it anew,
 * and the waiting methods repeat such queries until a condition holds or time runs out.
 */
#include "tests/common/SocketIOStandIn.h"

#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

namespace {

QUrl loopbackUrl(const char* scheme, quint16 port)
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port));
}

} // namespace

QString SocketIOStandIn::peerFolder()
{
    return sourceTree() + QStringLiteral("/tests/peers/socketio");
}

bool SocketIOStandIn::start()
{
    return start(Options());
}

bool SocketIOStandIn::start(const Options& options)
{
    // Kept in a member so that restart() launches the new server with the same options.
    m_options = options;
    // An empty object leaves out --ports, so no particular ports are asked for.
    return _startPrivate(QJsonObject());
}

bool SocketIOStandIn::_startPrivate(const QJsonObject& ports)
{
    // One installed package file stands for the whole npm install. Checking it first gives a
    // message that says what to run, where Node would only report a missing module.
    if (!QFile::exists(peerFolder() + QStringLiteral("/node_modules/socket.io/package.json"))) {
        m_error = QStringLiteral("the room server's npm packages are missing: run npm ci in tests/peers/socketio "
                                 "(scripts/test does)");
        return false;
    }
    if (!CloudStandIn::ensurePki()) {
        m_error = QStringLiteral("no test PKI");
        return false;
    }
    QStringList arguments {
        QStringLiteral("--pki"), CloudStandIn::pkiFolder(),
        QStringLiteral("--ping-interval"), QString::number(m_options.pingIntervalMs),
        QStringLiteral("--ping-timeout"), QString::number(m_options.pingTimeoutMs),
        QStringLiteral("--max-buffer"), QString::number(m_options.maxBufferBytes),
    };
    if (!ports.isEmpty())
        arguments << QStringLiteral("--ports") << QString::fromUtf8(QJsonDocument(ports).toJson(QJsonDocument::Compact));
    if (m_record)
        arguments << QStringLiteral("--record");
    // The control port's secret: in the server's environment, which only this user reads; a
    // restarted server takes a new one.
    m_controlSecret = PeerProcess::newControlSecret();
    // Starts from this process's own variables, so that the server keeps PATH and the rest and
    // gains the secret.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARY_ROOM_CONTROL_SECRET"), QString::fromLatin1(m_controlSecret));
    m_process.setEnvironment(environment);
    if (!m_process.start(peerFolder() + QStringLiteral("/server.js"), arguments)) {
        m_error = m_process.errorText();
        return false;
    }
    // Stored only after a successful start: when a restart fails, the earlier ports remain and
    // restart() can be tried again with them.
    m_ports = m_process.ports();
    return true;
}

void SocketIOStandIn::stop()
{
    m_process.stop();
}

void SocketIOStandIn::kill()
{
    m_process.kill();
}

bool SocketIOStandIn::restart()
{
    // The old server has to be gone first, because the new one is to listen on the same ports.
    // Without an earlier successful start m_ports is empty, and this acts like a first start.
    m_process.kill();
    return _startPrivate(m_ports);
}

QUrl SocketIOStandIn::secureUrl() const { return loopbackUrl("https", securePort()); }
QUrl SocketIOStandIn::plainUrl() const { return loopbackUrl("http", plainPort()); }
QUrl SocketIOStandIn::untrustedUrl() const { return loopbackUrl("https", untrustedPort()); }
QUrl SocketIOStandIn::relayUrl() const { return loopbackUrl("ws", relayPort()); }

QJsonValue SocketIOStandIn::control(const QByteArray& verb, const QByteArray& path, const QJsonValue& body)
{
    return PeerProcess::control(controlPort(), verb, path, body, 10000, m_controlSecret);
}

QJsonArray SocketIOStandIn::received()
{
    // A reply that is not an array turns into an empty one, so a failed request looks the same as
    // an empty record.
    return control("GET", "/received").toArray();
}

QJsonArray SocketIOStandIn::events(const QString& name)
{
    QJsonArray result;
    for (const QJsonValue& entry : received()) {
        const QJsonObject object = entry.toObject();
        // The kind is compared too, since the record also holds connects, disconnects and other
        // entries. The order of the record is kept.
        if (object.value(QLatin1String("kind")) == QLatin1String("event")
            && object.value(QLatin1String("event")) == name)
            result.append(object);
    }
    return result;
}

void SocketIOStandIn::clearReceived()
{
    control("DELETE", "/received");
}

QJsonObject SocketIOStandIn::rooms()
{
    return control("GET", "/rooms").toObject();
}

bool SocketIOStandIn::waitFor(const std::function<bool(const QJsonArray&)>& predicate, int timeoutMs)
{
    // The predicate sees the whole record, not just what came in since the call; use
    // clearReceived() first to wait for new entries only.
    return PeerProcess::waitUntil([&] { return predicate(received()); }, timeoutMs);
}

bool SocketIOStandIn::waitForEvents(const QString& name, int count, int timeoutMs)
{
    // The array passed in is ignored, as events() fetches the record itself and filters it; each
    // check therefore makes two requests. More events than count also satisfy the wait: 3 recorded
    // events pass for a count of 2.
    return waitFor([&](const QJsonArray&) { return events(name).size() >= count; }, timeoutMs);
}

void SocketIOStandIn::drop()
{
    control("POST", "/drop", QJsonObject());
}

void SocketIOStandIn::setDelay(int ms)
{
    control("POST", "/config", QJsonObject { { QStringLiteral("delayMs"), ms } });
}

void SocketIOStandIn::setRelayBlackhole(bool blackhole)
{
    control("POST", "/config",
            QJsonObject { { QStringLiteral("relay"), blackhole ? QStringLiteral("blackhole") : QStringLiteral("pass") } });
}

void SocketIOStandIn::push(const QString& event, const QJsonArray& args, const QString& room)
{
    QJsonObject body { { QStringLiteral("event"), event }, { QStringLiteral("args"), args } };
    // The room key is sent only when a room is given; pushLarge() and flood() do the same.
    if (!room.isEmpty())
        body.insert(QStringLiteral("room"), room);
    control("POST", "/push", body);
}

void SocketIOStandIn::pushLarge(const QString& event, int length, const QString& room)
{
    // Sends just the length instead of the text, so the control request stays small however large
    // the pushed message is.
    QJsonObject body { { QStringLiteral("event"), event }, { QStringLiteral("length"), length } };
    if (!room.isEmpty())
        body.insert(QStringLiteral("room"), room);
    control("POST", "/push-large", body);
}

void SocketIOStandIn::sendRaw(const QString& data)
{
    control("POST", "/raw", QJsonObject { { QStringLiteral("data"), data } });
}

// The event may arrive more than once, so the receiver must cope with repeats. Nothing is pushed
// when arrived() already holds on entry.
bool SocketIOStandIn::pushUntil(const QString& event, const QJsonArray& args, const QString& room,
                                const std::function<bool()>& arrived, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer sinceLastPush;
    while (!arrived()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        // The timer is invalid until its first start(), which makes the first push immediate;
        // later ones follow at least 200 ms apart. A timeout of 30000 ms thus allows about 150
        // pushes.
        if (!sinceLastPush.isValid() || sinceLastPush.elapsed() >= 200) {
            push(event, args, room);
            sinceLastPush.start();
        }
        // Delivers the socket events and signals that arrived() may depend on. The 5 ms limit
        // brings the loop back to its timeout and push checks.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QJsonValue SocketIOStandIn::flood(const QString& event, const QJsonArray& args, int count, const QString& room,
                                  int timeoutMs)
{
    QJsonObject body { { QStringLiteral("event"), event }, { QStringLiteral("args"), args },
                       { QStringLiteral("count"), count } };
    if (!room.isEmpty())
        body.insert(QStringLiteral("room"), room);
    // Bypasses control(), whose limit is fixed at 10000 ms, because a flood may need far longer;
    // the caller's timeoutMs applies instead.
    return PeerProcess::control(controlPort(), "POST", "/flood", body, timeoutMs, m_controlSecret);
}
