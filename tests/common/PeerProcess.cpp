#include "tests/common/PeerProcess.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtDebug>

PeerProcess::~PeerProcess()
{
    stop();
}

QString PeerProcess::nodeProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_NODE");
    return fromEnvironment.isEmpty() ? QStringLiteral("node") : fromEnvironment;
}

bool PeerProcess::start(const QString& script, const QStringList& arguments, int timeoutMs)
{
    if (isRunning())
        return true;
    m_ports = QJsonObject();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(nodeProgram(), QStringList { script } + arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start node: ") + m_process.errorString();
        return false;
    }
    QByteArray output;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        output += m_process.readAllStandardOutput();
        const int start = output.indexOf("READY ");
        const int end = start >= 0 ? output.indexOf('\n', start) : -1;
        if (end < 0)
            continue;
        m_ports = QJsonDocument::fromJson(output.mid(start + 6, end - start - 6)).object();
        if (!m_ports.isEmpty())
            return true;
        break;
    }
    m_error = QStringLiteral("the peer did not get ready: ") + QString::fromUtf8(output);
    stop();
    return false;
}

void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

void PeerProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool PeerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

quint16 PeerProcess::port(const char* name) const
{
    return quint16(m_ports.value(QLatin1String(name)).toInt());
}

QJsonValue PeerProcess::control(quint16 port, const QByteArray& verb, const QByteArray& path, const QJsonValue& body)
{
    QByteArray payload;
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        qWarning() << "The peer's control port does not answer";
        return QJsonValue(QJsonValue::Undefined);
    }
    QByteArray request = verb + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n";
    request += payload;
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const int split = answer.indexOf("\r\n\r\n");
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    if (split < 0 || !statusLine.contains(" 200 ")) {
        qWarning() << "Control" << verb << path << "failed:" << answer.left(500);
        return QJsonValue(QJsonValue::Undefined);
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(split + 4));
    if (document.isArray())
        return document.array();
    return document.object();
}
