#include "network/update/HubServiceAPI.h"

#include "app/AppConfiguration.h"
#include "app/HardwareIdentifier.h"
#include "app/Logging.h"
#include "app/StandardPaths.h"
#include "app/Version.h"
#include "network/UrlText.h"
#include "network/rest/records/JsonReading.h"
#include "network/update/TEA.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {

const QByteArray versionText = QByteArrayLiteral(TESSARY_VERSION_TEXT);
const QString updateInfoPath = QStringLiteral("/pub/releases/{application-id}/{version-tag}/update/info");
const QString hubPath = QStringLiteral("/sec/hub");

// Bytes the download's reply may hold before it waits for them to be written.
constexpr qint64 downloadBufferBytes = 1024 * 1024;

int statusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The length a reply declares for its body, -1 when it declares none or one that does not
// count the bytes delivered (a compressed body is delivered unpacked).
qint64 declaredLength(QNetworkReply* reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || reply->hasRawHeader("Content-Encoding"))
        return -1;
    return length.toLongLong();
}

} // namespace

// The release service knows this application by it.
const char* const HubServiceAPI::applicationId = "6f1c2a5e-7d3b-4c8e-9a41-2b5d8e0f3c71";

HubServiceAPI::Settings HubServiceAPI::Settings::fromConfiguration(const AppConfiguration& configuration)
{
    Settings settings;
    settings.client = Plovant::ClientSettings::fromConfiguration(configuration);
    settings.channel = configuration.channel();
    settings.serialNumber = configuration.serialNumber();
    settings.machineId = HardwareIdentifier::instance().GUID();
    settings.tokenKey = QByteArray::fromHex(configuration.restClientTokenKey().toLatin1());
    return settings;
}

HubServiceAPI::HubServiceAPI(const Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_manager(NetworkAccessManager::acquire(this))
    , m_tls(settings.client)
    , m_baseUrl(settings.client.host)
{
    m_manager->setProxyCredentialsSource(settings.client.proxyCredentials);
    m_updateInfoUrl = m_baseUrl
                      + QString(updateInfoPath)
                            .replace(QStringLiteral("{version-tag}"), QString::fromLatin1(versionText))
                            .replace(QStringLiteral("{application-id}"), QLatin1String(applicationId));
    connect(m_manager, &NetworkAccessManager::networkAccessibleChanged, this, &HubServiceAPI::onReachabilityChanged);
}

HubServiceAPI::~HubServiceAPI()
{
    if (m_downloadReply) {
        m_downloadCanceled = true;
        disconnect(m_downloadReply, nullptr, this, nullptr);
        m_downloadReply->abort();
        _endDownload();
    }
    NetworkAccessManager::release(this);
}

QString HubServiceAPI::installerFileName()
{
    // The installer's name on every platform, so that the clean-up at start finds them all.
    return QString::fromLatin1(QCryptographicHash::hash(QByteArrayLiteral("SarvikHubWindowsUpdater"), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".exe");
}

QString HubServiceAPI::temporaryFolder()
{
    return firstStandardLocation(QStandardPaths::TempLocation);
}

QString HubServiceAPI::fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString HubServiceAPI::_clientToken(const QString& text) const
{
    return TEA(m_settings.tokenKey).encrypt(text);
}

void HubServiceAPI::_setCommonHeaders(QNetworkRequest& request)
{
    request.setRawHeader(QByteArrayLiteral("X-Version"), versionText);
    m_tls.apply(request);
    request.setRawHeader(QByteArrayLiteral("X-Release-Flavour"), QByteArrayLiteral("tessary"));
    request.setRawHeader(QByteArrayLiteral("X-Release-Channel"), m_settings.channel.toUtf8());
}

void HubServiceAPI::_resetCookies()
{
    if (QNetworkCookieJar* old = m_manager->cookieJar())
        old->deleteLater();
    m_manager->setCookieJar(new QNetworkCookieJar());
}

// ---------------------------------------------------------------- update information

void HubServiceAPI::updateInfo()
{
    LOG_INFO;
    _sendUpdateInfo();
}

void HubServiceAPI::updateInfoOem()
{
    _sendUpdateInfo();
}

void HubServiceAPI::_sendUpdateInfo()
{
    if (!TEA(m_settings.tokenKey).isValid()) {
        LOG_WARN << "No client-token key is configured (rest/clientTokenKey): the update information is not asked for";
        QTimer::singleShot(0, this, [this]() { emit updateInfoError(UnexpectedStatusCode); });
        return;
    }
    QNetworkRequest request(QUrl(m_updateInfoUrl, QUrl::TolerantMode));
    _setCommonHeaders(request);
    request.setRawHeader(QByteArrayLiteral("X-KQ-Device-Id"), m_settings.machineId.toUtf8());
    request.setRawHeader(QByteArrayLiteral("X-Serial-Number"), m_settings.serialNumber.toUtf8());
    request.setRawHeader(QByteArrayLiteral("X-Client-Token-Algorithm"), QByteArrayLiteral("0"));
    const QString token = QString::fromLatin1(versionText) + QLatin1Char(':') + m_settings.serialNumber + QLatin1Char(':') + m_settings.machineId;
    request.setRawHeader(QByteArrayLiteral("X-Client-Token-Secret"), _clientToken(token).toLatin1());
    QNetworkReply* reply = m_manager->get(request, requestTimeoutMs);
    if (!reply) {
        qWarning() << Q_FUNC_INFO << "QNetworkAccessManager is not set";
        return;
    }
    // The network thread reads no further ahead than the cap and a little over it (so that a
    // longer body shows as longer) until the answer ends or is refused: what a server sends
    // beyond that waits in the server, however far this thread falls behind.
    reply->setReadBufferSize(maxUpdateInfoBytes + updateInfoOverBytes);
    // Refused as soon as it declares or delivers more than the cap, so it is never held whole.
    auto tooLong = std::make_shared<bool>(false);
    const auto refuseBeyondCap = [reply, tooLong](qint64 length) {
        if (length <= maxUpdateInfoBytes || *tooLong)
            return;
        *tooLong = true;
        LOG_WARN << "The update information is longer than" << maxUpdateInfoBytes << "bytes; it is refused";
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, refuseBeyondCap]() { refuseBeyondCap(declaredLength(reply)); });
    connect(reply, &QNetworkReply::downloadProgress, this, [refuseBeyondCap](qint64 received, qint64) { refuseBeyondCap(received); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, tooLong]() { _updateInfoFinished(reply, *tooLong); });
}

void HubServiceAPI::_updateInfoFinished(QNetworkReply* reply, bool tooLong)
{
    if (tooLong) {
        emit updateInfoError(UnexpectedStatusCode);
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        emit updateInfoError(Timeout);
        return;
    }
    switch (statusOf(reply)) {
    case 200: {
        QJsonObject answer;
        const bool isObject = Plovant::json::objectDocument(reply->readAll(), Q_FUNC_INFO, &answer);
        const QString downloadUrl = answer.value(QStringLiteral("downloadUrl")).toString();
        if (!isObject || downloadUrl.isEmpty() || answer.value(QStringLiteral("appVersionTag")).toString().isEmpty()) {
            LOG_WARN << "The update information names no download or version";
            emit updateInfoError(UnexpectedStatusCode);
            return;
        }
        emit updateAvailable(downloadUrl, answer.value(QStringLiteral("downloadSize")).toInt(0),
                             answer.value(QStringLiteral("md5Sum")).toString(), answer.value(QStringLiteral("appVersionCode")).toInt(0),
                             answer.value(QStringLiteral("appVersionTag")).toString(),
                             answer.value(QStringLiteral("updateMethod")).toString(),
                             answer.value(QStringLiteral("releaseNotes")).toString(), answer.value(QStringLiteral("forced")).toBool(false));
        return;
    }
    case 204:
        emit noUpdateAvailable();
        return;
    case 400:
        emit updateInfoError(BadRequest);
        return;
    case 403:
        emit updateInfoError(TokenMismatch);
        return;
    case 404:
        emit updateInfoError(UnexistentVersion);
        return;
    default:
        emit updateInfoError(UnexpectedStatusCode);
        return;
    }
}

// ---------------------------------------------------------------- download

void HubServiceAPI::downloadReceiver(const QString& downloadUrl, const QString& versionTag, const QString& md5Sum, qint64 statedSize,
                                     const QString& apiToken)
{
    if (m_downloadReply) {
        emit downloadReceiverError(DownloadInProgress);
        return;
    }
    if (statedSize > m_settings.maxInstallerBytes) {
        LOG_WARN << "The release" << versionTag << "states" << statedSize << "bytes, more than the" << m_settings.maxInstallerBytes
                 << "an installer may have; it is not downloaded";
        emit downloadReceiverError(SizeMismatch);
        return;
    }
    const QUrl url(downloadUrl, QUrl::TolerantMode);
    QNetworkRequest request(url);
    _setCommonHeaders(request);
    request.setRawHeader(QByteArrayLiteral("X-Client-Token-Secret"),
                         _clientToken(QLatin1String(applicationId) + QLatin1Char('/') + versionTag).toLatin1());
    // The token opens the hub's account: it goes to the service's origin and nowhere else.
    if (m_tls.isServiceOrigin(url))
        request.setRawHeader(QByteArrayLiteral("X-Api-Token"), apiToken.toUtf8());
    else
        LOG_WARN << "No API token sent with the download from" << url.host() << ": it is not the service's origin";
    QNetworkReply* reply = m_manager->get(request, 0);
    if (!reply) {
        qWarning() << Q_FUNC_INFO << "QNetworkAccessManager is not set";
        return;
    }
    m_downloadReply = reply;
    m_downloadVersion = versionTag;
    m_expectedDigest = md5Sum.trimmed().toLower();
    m_statedSize = std::max<qint64>(statedSize, 0);
    m_downloadLimit = m_statedSize > 0 ? m_statedSize : m_settings.maxInstallerBytes;
    m_downloadReceived = 0;
    m_downloadRefusal = Succeed;
    m_downloadHash.reset();
    m_downloadFile.reset();
    m_downloadCanceled = false;
    m_downloadErrorReported = false;
    m_downloadWriteFailed = false;

    // A transfer that stops making progress ends, like the REST client's.
    auto* watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    watchdog->setInterval(m_settings.client.transferTimeoutMs);
    connect(watchdog, &QTimer::timeout, reply, [reply]() {
        LOG_WARN << "No progress on" << loggedUrl(reply->url()) << "for too long";
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, watchdog, [watchdog]() { watchdog->start(); });
    watchdog->start();

    // The network thread waits while this much is unwritten, so a fast sender costs no memory.
    reply->setReadBufferSize(downloadBufferBytes);
    connect(reply, &QNetworkReply::downloadProgress, this, &HubServiceAPI::downloadReceiverProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HubServiceAPI::_checkDownloadLength);
    connect(reply, &QNetworkReply::readyRead, this, &HubServiceAPI::_downloadData);
    connect(reply, &QNetworkReply::finished, this, &HubServiceAPI::_downloadFinished);
}

// A body that declares more than may come is refused before it arrives.
void HubServiceAPI::_checkDownloadLength()
{
    if (!m_downloadReply || statusOf(m_downloadReply) != 200)
        return;
    const qint64 length = declaredLength(m_downloadReply);
    if (length > m_downloadLimit)
        _refuseDownload(SizeMismatch, QStringLiteral("declares %1 bytes, more than the %2 expected").arg(length).arg(m_downloadLimit));
}

void HubServiceAPI::_refuseDownload(ApiError error, const QString& reason)
{
    LOG_WARN << "The download of" << m_downloadVersion << reason << "; it is given up";
    m_downloadRefusal = error;
    // Ends the transfer; its completion handler removes the partial file and reports.
    if (m_downloadReply && !m_downloadReply->isFinished())
        m_downloadReply->abort();
}

// Only the body of a 200 answer is kept, written as it comes, and not a byte beyond the limit.
void HubServiceAPI::_downloadData()
{
    // An aborted reply is closed and has nothing more to give.
    if (!m_downloadReply || !m_downloadReply->isOpen())
        return;
    const QByteArray data = m_downloadReply->readAll();
    if (statusOf(m_downloadReply) != 200 || m_downloadWriteFailed || m_downloadRefusal != Succeed)
        return;
    m_downloadReceived += data.size();
    if (m_downloadReceived > m_downloadLimit) {
        _refuseDownload(SizeMismatch, QStringLiteral("goes on beyond the %1 bytes expected").arg(m_downloadLimit));
        return;
    }
    if (!m_downloadFile) {
        const QString path = temporaryFolder() + QLatin1Char('/') + QUuid::createUuid().toString() + installerFileName();
        m_downloadFile = std::make_unique<QFile>(path);
        if (temporaryFolder().isEmpty() || !m_downloadFile->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            LOG_WARN << "Cannot write the download to" << path << ":" << m_downloadFile->errorString();
            m_downloadWriteFailed = true;
            return;
        }
    }
    m_downloadHash.addData(data);
    if (m_downloadFile->write(data) != data.size()) {
        LOG_WARN << "Cannot write the download to" << m_downloadFile->fileName() << ":" << m_downloadFile->errorString();
        m_downloadWriteFailed = true;
    }
}

void HubServiceAPI::_endDownload()
{
    if (m_downloadReply)
        m_downloadReply->deleteLater();
    m_downloadReply = nullptr;
    if (m_downloadFile) {
        m_downloadFile->close();
        m_downloadFile->remove();
        m_downloadFile.reset();
    }
}

void HubServiceAPI::_downloadFinished()
{
    QNetworkReply* reply = m_downloadReply;
    if (!reply)
        return;
    _downloadData();
    const int status = statusOf(reply);
    const QNetworkReply::NetworkError error = reply->error();

    if (m_downloadCanceled) {
        _endDownload();
        emit downloadReceiverCanceled();
        return;
    }
    if (m_downloadErrorReported) {
        _endDownload();
        return;
    }
    if (m_downloadRefusal != Succeed) {
        const ApiError refusal = m_downloadRefusal;
        _endDownload();
        emit downloadReceiverError(refusal);
        return;
    }
    if (status == 404) {
        _endDownload();
        emit downloadReceiverError(UnexistentVersion);
        return;
    }
    if (error != QNetworkReply::NoError || status != 200) {
        LOG_WARN << "The download of" << m_downloadVersion << "failed with status" << status;
        _endDownload();
        emit downloadReceiverError(UnexpectedStatusCode);
        return;
    }
    if (m_statedSize > 0 && m_downloadReceived != m_statedSize) {
        LOG_WARN << "The download of" << m_downloadVersion << "ended after" << m_downloadReceived << "of the" << m_statedSize
                 << "bytes stated; it is removed";
        _endDownload();
        emit downloadReceiverError(SizeMismatch);
        return;
    }
    if (m_downloadWriteFailed || !m_downloadFile || !m_downloadFile->flush()) {
        _endDownload();
        emit downloadReceiverError(SaveFailed);
        return;
    }
    const QString digest = QString::fromLatin1(m_downloadHash.result().toHex());
    if (m_expectedDigest.isEmpty() || digest != m_expectedDigest) {
        LOG_WARN << "The download of" << m_downloadVersion << "has the digest" << digest << "instead of" << m_expectedDigest
                 << "; it is removed";
        _endDownload();
        emit downloadReceiverError(DigestMismatch);
        return;
    }
    m_downloadFile->close();
    const QString path = m_downloadFile->fileName();
    m_downloadFile.reset();
    reply->deleteLater();
    m_downloadReply = nullptr;
    emit receiverDownloaded(path);
}

void HubServiceAPI::cancelDownloadReceiver()
{
    if (!m_downloadReply) {
        qWarning() << Q_FUNC_INFO << "We are not downloading any new Receiver version";
        return;
    }
    m_downloadCanceled = true;
    m_downloadReply->abort();
}

void HubServiceAPI::onReachabilityChanged(NetworkAccessibility status)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (status != QNetworkAccessManager::NotAccessible || !m_downloadReply)
        return;
    QT_WARNING_POP
    // Reported once, and the download ends with the report.
    m_downloadErrorReported = true;
    emit downloadReceiverError(UnexpectedStatusCode);
    m_downloadReply->abort();
}

// ---------------------------------------------------------------- hub name

void HubServiceAPI::uploadHubName(const QString& name, const QString& apiToken)
{
    QNetworkRequest request(QUrl(m_baseUrl + hubPath, QUrl::TolerantMode));
    request.setRawHeader(QByteArrayLiteral("X-Version"), versionText);
    m_tls.apply(request);
    _resetCookies();
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (m_tls.isServiceOrigin(request.url()))
        request.setRawHeader(QByteArrayLiteral("X-Api-Token"), apiToken.toUtf8());
    const QByteArray body = QJsonDocument(QJsonObject { { QStringLiteral("hubName"), name } }).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = m_manager->put(request, body, requestTimeoutMs);
    if (!reply) {
        qWarning() << Q_FUNC_INFO << "QNetworkAccessManager is not set";
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { _hubNameFinished(reply); });
}

void HubServiceAPI::_hubNameFinished(QNetworkReply* reply)
{
    const int status = statusOf(reply);
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
        // Aborted after its headers, the answer keeps its status.
        emit hubNameError(Timeout, status);
        return;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::HostNotFoundError:
        emit hubNameError(UnexpectedStatusCode, 0);
        return;
    default:
        break;
    }
    switch (status) {
    case 200: {
        QJsonObject answer;
        Plovant::json::objectDocument(reply->readAll(), Q_FUNC_INFO, &answer);
        const QString name = answer.value(QStringLiteral("hubName")).toString();
        if (name.isEmpty()) {
            LOG_WARN << "The service confirmed the hub's name without naming it";
            emit hubNameError(UnexpectedStatusCode, 600);
            return;
        }
        emit hubNameSucceed(name);
        return;
    }
    case 400:
        emit hubNameError(BadRequest, 400);
        return;
    case 401:
        emit hubNameError(Unauthorized, 401);
        return;
    case 403:
        emit hubNameError(TokenNotValid, 403);
        return;
    case 404:
        emit hubNameError(NotFound, 404);
        return;
    case 406:
        emit hubNameError(NotAcceptable, 406);
        return;
    default:
        emit hubNameError(UnexpectedStatusCode, status);
        return;
    }
}
