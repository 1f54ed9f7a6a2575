#include "tests/common/HubComponentStandIn.h"

#include "tests/common/ProsodyServer.h"
#include "tests/common/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtDebug>

namespace {

QString componentScript()
{
    return sourceTree() + QStringLiteral("/tests/peers/cloud/hub-component.js");
}

QString nodeProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_NODE");
    return fromEnvironment.isEmpty() ? QStringLiteral("node") : fromEnvironment;
}

} // namespace

HubComponentStandIn::~HubComponentStandIn()
{
    stop();
}

bool HubComponentStandIn::start(const ProsodyServer& server, const QString& hubNamespace)
{
    if (isRunning())
        return true;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(nodeProgram(), { componentScript(), QStringLiteral("--service"),
                                     QStringLiteral("xmpp://127.0.0.1:%1").arg(server.componentPort()), QStringLiteral("--domain"),
                                     QLatin1String(ProsodyServer::componentDomain), QStringLiteral("--secret"),
                                     server.componentSecret(), QStringLiteral("--namespace"), hubNamespace });
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start node: ") + m_process.errorString();
        return false;
    }
    QByteArray output;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        output += m_process.readAllStandardOutput();
        const int start = output.indexOf("READY ");
        const int end = start >= 0 ? output.indexOf('\n', start) : -1;
        if (end < 0)
            continue;
        const QJsonObject ports = QJsonDocument::fromJson(output.mid(start + 6, end - start - 6)).object();
        m_controlPort = quint16(ports.value(QStringLiteral("control")).toInt());
        if (m_controlPort)
            return true;
        break;
    }
    m_error = QStringLiteral("the hub component did not get ready: ") + QString::fromUtf8(output);
    stop();
    return false;
}

void HubComponentStandIn::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool HubComponentStandIn::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QJsonValue HubComponentStandIn::control(const QByteArray& verb, const QByteArray& path, const QJsonValue& body)
{
    QByteArray payload;
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_controlPort);
    if (!socket.waitForConnected(5000)) {
        qWarning() << "The hub component's control port does not answer";
        return QJsonValue();
    }
    QByteArray request = verb + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n";
    request += payload;
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(30000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const int split = answer.indexOf("\r\n\r\n");
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    if (split < 0 || !statusLine.contains(" 200 ")) {
        qWarning() << "Hub component control" << verb << path << "failed:" << answer;
        return QJsonValue();
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(split + 4));
    if (document.isArray())
        return document.array();
    return document.object();
}

void HubComponentStandIn::addHub(const QString& hubId, const QString& jid, const QString& name, const QString& status)
{
    control("POST", "/hubs",
            QJsonObject { { hubId, QJsonObject { { QStringLiteral("jid"), jid }, { QStringLiteral("name"), name },
                                                 { QStringLiteral("status"), status } } } });
}

void HubComponentStandIn::script(const QJsonObject& rule)
{
    control("POST", "/script", rule);
}

void HubComponentStandIn::clearScript()
{
    control("DELETE", "/script");
}

bool HubComponentStandIn::push(const QString& to, const QString& element, int count, const QJsonObject& options)
{
    QJsonObject body = options;
    body.insert(QStringLiteral("to"), to);
    body.insert(QStringLiteral("xml"), element);
    body.insert(QStringLiteral("count"), count);
    return control("POST", "/push", body).toObject().value(QStringLiteral("sent")).toInt() == count;
}

QStringList HubComponentStandIn::received()
{
    QStringList stanzas;
    for (const QJsonValue& value : control("GET", "/received").toArray())
        stanzas.append(value.toString());
    return stanzas;
}

void HubComponentStandIn::clearReceived()
{
    control("DELETE", "/received");
}
