#include "tests/common/CloudStandIn.h"

#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QThread>
#include <QtDebug>

namespace {

QString standInFolder()
{
    return sourceTree() + QStringLiteral("/tests/peers/cloud");
}

QString nodeProgram()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_NODE");
    return fromEnvironment.isEmpty() ? QStringLiteral("node") : fromEnvironment;
}

} // namespace

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return QByteArray();
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers)
        names.append(header.first);
    return names;
}

CloudStandIn::~CloudStandIn()
{
    stop();
}

QString CloudStandIn::pkiFolder()
{
    return buildTree() + QStringLiteral("/test-pki");
}

bool CloudStandIn::ensurePki()
{
    if (QFile::exists(pkiFolder() + QStringLiteral("/complete")))
        return true;
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QStringLiteral("sh"), { standInFolder() + QStringLiteral("/make-pki.sh"), pkiFolder() });
    if (!maker.waitForFinished(120000) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0) {
        qWarning() << "Cannot make the test PKI in" << pkiFolder();
        return false;
    }
    return QFile::exists(pkiFolder() + QStringLiteral("/complete"));
}

QString CloudStandIn::caCertificateFile() { return pkiFolder() + QStringLiteral("/ca.crt"); }
QString CloudStandIn::clientCertificateFile() { return pkiFolder() + QStringLiteral("/client.crt"); }
QString CloudStandIn::clientKeyFile() { return pkiFolder() + QStringLiteral("/client.key"); }
QString CloudStandIn::rogueClientCertificateFile() { return pkiFolder() + QStringLiteral("/rogue-client.crt"); }
QString CloudStandIn::rogueClientKeyFile() { return pkiFolder() + QStringLiteral("/rogue-client.key"); }

QString CloudStandIn::clientKeyPassphrase()
{
    QFile file(pkiFolder() + QStringLiteral("/client.pass"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll().trimmed());
}

QSslConfiguration CloudStandIn::clientSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(caCertificateFile()));
    configuration.setLocalCertificateChain(QSslCertificate::fromPath(clientCertificateFile()));
    QFile keyFile(clientKeyFile());
    if (keyFile.open(QIODevice::ReadOnly))
        configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, clientKeyPassphrase().toUtf8()));
    return configuration;
}

bool CloudStandIn::start()
{
    if (isRunning())
        return true;
    if (!ensurePki()) {
        m_error = QStringLiteral("no test PKI");
        return false;
    }
    // Its standard input stays open while this process lives: the stand-in ends when it closes.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments { standInFolder() + QStringLiteral("/server.js"), QStringLiteral("--pki"), pkiFolder() };
    // Every request of the run, kept for comparing the requests of two builds.
    const QString logFolder = qEnvironmentVariable("TESSARY_CLOUD_REQUEST_LOG_DIR");
    if (!logFolder.isEmpty()) {
        static int started = 0;
        arguments << QStringLiteral("--request-log")
                  << QStringLiteral("%1/%2-%3.jsonl").arg(logFolder, QCoreApplication::applicationName()).arg(++started);
    }
    m_process.start(nodeProgram(), arguments);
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
        m_restPort = quint16(ports.value(QStringLiteral("rest")).toInt());
        m_untrustedPort = quint16(ports.value(QStringLiteral("untrusted")).toInt());
        m_contentPort = quint16(ports.value(QStringLiteral("content")).toInt());
        m_controlPort = quint16(ports.value(QStringLiteral("control")).toInt());
        m_proxyPort = quint16(ports.value(QStringLiteral("proxy")).toInt());
        m_webPort = quint16(ports.value(QStringLiteral("web")).toInt());
        if (m_restPort && m_untrustedPort && m_contentPort && m_controlPort && m_proxyPort && m_webPort)
            return true;
        break;
    }
    m_error = QStringLiteral("the stand-in did not get ready: ") + QString::fromUtf8(output);
    stop();
    return false;
}

void CloudStandIn::stop()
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

bool CloudStandIn::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString CloudStandIn::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/canvas/api").arg(m_restPort);
}

QString CloudStandIn::untrustedBaseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/canvas/api").arg(m_untrustedPort);
}

QJsonValue CloudStandIn::control(const QByteArray& verb, const QByteArray& path, const QJsonValue& body)
{
    QByteArray payload;
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_controlPort);
    if (!socket.waitForConnected(5000)) {
        qWarning() << "The stand-in's control port does not answer";
        return QJsonValue();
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
        qWarning() << "Control" << verb << path << "failed:" << answer;
        return QJsonValue();
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(split + 4));
    if (document.isArray())
        return document.array();
    return document.object();
}

QVector<RecordedRequest> CloudStandIn::requests()
{
    QVector<RecordedRequest> result;
    const QJsonArray entries = control("GET", "/requests").toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        RecordedRequest request;
        request.listener = entry.value(QStringLiteral("listener")).toString();
        request.method = entry.value(QStringLiteral("method")).toString().toUtf8();
        request.path = entry.value(QStringLiteral("path")).toString().toUtf8();
        // Node gives each byte of a header as one character.
        for (const QJsonValue& header : entry.value(QStringLiteral("headers")).toArray()) {
            const QJsonArray pair = header.toArray();
            request.headers.append({ pair.at(0).toString().toLatin1(), pair.at(1).toString().toLatin1() });
        }
        request.body = QByteArray::fromBase64(entry.value(QStringLiteral("body")).toString().toLatin1());
        request.bodyLength = qint64(entry.value(QStringLiteral("bodyLength")).toDouble());
        request.bodySha256 = entry.value(QStringLiteral("bodySha256")).toString().toLatin1();
        for (const QJsonValue& value : entry.value(QStringLiteral("parts")).toArray()) {
            const QJsonObject part = value.toObject();
            RecordedPart recorded;
            for (const QJsonValue& header : part.value(QStringLiteral("headers")).toArray()) {
                const QJsonArray pair = header.toArray();
                recorded.headers.append({ pair.at(0).toString().toUtf8(), pair.at(1).toString().toUtf8() });
            }
            recorded.name = part.value(QStringLiteral("name")).toString();
            recorded.filename = part.value(QStringLiteral("filename")).toString();
            recorded.length = qint64(part.value(QStringLiteral("length")).toDouble());
            recorded.sha256 = part.value(QStringLiteral("sha256")).toString().toLatin1();
            recorded.text = part.value(QStringLiteral("text")).toString().toUtf8();
            request.parts.append(recorded);
        }
        request.clientCertificate = entry.value(QStringLiteral("clientCertificate")).toString();
        result.append(request);
    }
    return result;
}

bool CloudStandIn::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        if (requests().size() >= count)
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void CloudStandIn::clearRequests()
{
    control("DELETE", "/requests");
}

void CloudStandIn::script(const QJsonObject& rule)
{
    control("POST", "/script", rule);
}

void CloudStandIn::clearScript()
{
    control("DELETE", "/script");
}

void CloudStandIn::reset()
{
    control("POST", "/reset", QJsonObject());
}

QString CloudStandIn::issueToken(const QString& hubSerialNumber)
{
    return control("POST", "/tokens", QJsonObject { { QStringLiteral("serialNumber"), hubSerialNumber } })
        .toObject()
        .value(QStringLiteral("token"))
        .toString();
}

QJsonObject CloudStandIn::webRule(const QJsonObject& rule)
{
    QJsonObject web(rule);
    web.insert(QStringLiteral("listener"), QStringLiteral("web"));
    return web;
}

void CloudStandIn::publishRelease(const QJsonObject& release)
{
    control("POST", "/release", release);
}
