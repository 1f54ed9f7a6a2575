#include "tests/common/CloudStandIn.h"

#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>
#include <QtWebChannel/qwebchannel.h>

#include <memory>

namespace {

QString standInFolder()
{
    return sourceTree() + QStringLiteral("/tests/peers/cloud");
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
    return PeerProcess::ensurePki(standInFolder() + QStringLiteral("/make-pki.sh"), pkiFolder());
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

QString CloudStandIn::channelScriptFile()
{
    // The script is a resource of Qt's web channel library; naming one of its classes keeps the
    // library, and so the resource, linked in.
    Q_UNUSED(QWebChannel::staticMetaObject.className());
    QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QString path = buildTree() + QStringLiteral("/test-peers/qwebchannel.js");
    if (!script.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return QString();
    // Tests started together write it at once: each copy replaces the file whole.
    QSaveFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(script.readAll()) < 0 || !copy.commit())
        return QString();
    return path;
}

bool CloudStandIn::start()
{
    if (isRunning())
        return true;
    if (!ensurePki()) {
        m_error = QStringLiteral("no test PKI");
        return false;
    }
    QStringList arguments { QStringLiteral("--pki"), pkiFolder() };
    if (m_record)
        arguments << QStringLiteral("--record");
    if (m_record && m_recordBodies)
        arguments << QStringLiteral("--record-bodies");
    // The control port's secret: in the stand-in's environment, which only this user reads.
    m_controlSecret = PeerProcess::newControlSecret();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARY_CLOUD_CONTROL_SECRET"), QString::fromLatin1(m_controlSecret));
    m_process.setEnvironment(environment);
    const QString channelScript = channelScriptFile();
    if (!channelScript.isEmpty())
        arguments << QStringLiteral("--channel-script") << channelScript;
    else
        qWarning("Qt's qwebchannel.js could not be written: the documents' pages will not load it");
    // Every request of the run, kept for comparing the requests of two builds.
    const QString logFolder = qEnvironmentVariable("TESSARY_CLOUD_REQUEST_LOG_DIR");
    if (!logFolder.isEmpty()) {
        static int started = 0;
        arguments << QStringLiteral("--request-log")
                  << QStringLiteral("%1/%2-%3.jsonl").arg(logFolder, QCoreApplication::applicationName()).arg(++started);
    }
    if (!m_process.start(standInFolder() + QStringLiteral("/server.js"), arguments,
                         { QStringLiteral("rest"), QStringLiteral("untrusted"), QStringLiteral("content"),
                           QStringLiteral("control"), QStringLiteral("proxy"), QStringLiteral("web") })) {
        m_error = m_process.errorText();
        return false;
    }
    m_restPort = m_process.port("rest");
    m_untrustedPort = m_process.port("untrusted");
    m_contentPort = m_process.port("content");
    m_controlPort = m_process.port("control");
    m_proxyPort = m_process.port("proxy");
    m_webPort = m_process.port("web");
    return true;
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
    const QJsonValue answer = PeerProcess::control(m_controlPort, verb, path, body, 10000, m_controlSecret);
    return answer.isUndefined() ? QJsonValue() : answer;
}

QByteArray CloudStandIn::recordedSecret(const QByteArray& value)
{
    return value.isEmpty() ? QByteArray() : "sha256:" + QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex();
}

void CloudStandIn::connectHubServer(const QString& controlUrl, const QByteArray& controlSecret)
{
    control("POST", "/hub-server",
            QJsonObject { { QStringLiteral("url"), controlUrl }, { QStringLiteral("secret"), QString::fromLatin1(controlSecret) } });
}

QJsonArray CloudStandIn::events()
{
    return control("GET", "/events").toArray();
}

void CloudStandIn::clearEvents()
{
    control("DELETE", "/events");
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
    return PeerProcess::waitUntil([&] { return requests().size() >= count; }, timeoutMs);
}

bool CloudStandIn::waitForMarker(int timeoutMs)
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/test-marker").arg(m_restPort)));
    request.setSslConfiguration(clientSslConfiguration());
    const std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return reply->isFinished() && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 204;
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
