#include "whiteboard/shapes/PictureDownloader.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/UrlText.h"
#include "network/rest/ServiceTls.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

struct PictureDownloader::Transfer
{
    QPointer<PictureDownload> download;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTemporaryFile> file;
    QTimer* stall = nullptr;
    qint64 received = 0;
    qint64 declared = -1;
    bool ended = false;
};

PictureDownload::PictureDownload(const QUrl& url, QObject* parent)
    : QObject(parent)
    , m_url(url)
{
}

void PictureDownload::cancel()
{
    if (m_answered)
        return;
    m_answered = true;
    // Taken out first: the clean-up it runs clears the member.
    const std::function<void()> cleanUp = std::move(m_cancel);
    m_cancel = nullptr;
    if (cleanUp)
        cleanUp();
    deleteLater();
}

PictureDownloader::PictureDownloader(const Plovant::ClientSettings& settings, ImageCache* cache, QObject* parent)
    : QObject(parent)
    , m_tls(std::make_unique<Plovant::ServiceTls>(settings))
    , m_service(settings.host, QUrl::TolerantMode)
    , m_cache(cache)
{
    qRegisterMetaType<PictureDownload::Failure>();
    if (settings.transferTimeoutMs > 0)
        m_limits.stallTimeoutMs = settings.transferTimeoutMs;
    m_network = NetworkAccessManager::acquire(this);
    if (m_network && settings.proxyCredentials)
        m_network->setProxyCredentialsSource(settings.proxyCredentials);
}

PictureDownloader::~PictureDownloader()
{
    const auto downloads = findChildren<PictureDownload*>(QString(), Qt::FindDirectChildrenOnly);
    for (PictureDownload* download : downloads)
        download->cancel();
    NetworkAccessManager::release(this);
}

bool PictureDownloader::isAllowed(const QUrl& url) const
{
    // QUrl keeps scheme and host in lower case; ports compare with https's default filled in.
    return url.isValid() && url.scheme() == QLatin1String("https") && m_service.scheme() == QLatin1String("https")
        && !url.host().isEmpty() && url.host() == m_service.host() && url.port(443) == m_service.port(443)
        && url.userInfo().isEmpty();
}

PictureDownload* PictureDownloader::download(const QUrl& url, QObject* owner)
{
    auto* download = new PictureDownload(url, this);
    if (owner)
        connect(owner, &QObject::destroyed, download, &PictureDownload::cancel);
    // Always answered later, so that a caller connects to the download before its answer.
    QTimer::singleShot(0, download, [this, download] { _start(download); });
    return download;
}

void PictureDownloader::_start(PictureDownload* download)
{
    if (download->isAnswered())
        return;
    const QUrl url = download->url();
    if (!isAllowed(url)) {
        LOG_WARN << "Picture" << loggedUrl(url) << "not downloaded: only https from" << loggedUrl(m_service) << "is fetched";
        _answer(download, QString(), PictureDownload::NotAllowed, false);
        return;
    }
    if (m_cache && m_cache->contains(url)) {
        _answer(download, m_cache->value(url), PictureDownload::NetworkError, true);
        return;
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->download = download;
    ++m_running;
    download->m_cancel = [this, transfer] { _end(transfer); };

    const QString folder = ImageCache::temporaryFolder();
    transfer->file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/picture-XXXXXX"));
    if (folder.isEmpty() || !transfer->file->open()) {
        _fail(transfer, PictureDownload::FileError, QStringLiteral("the temporary folder takes no file"));
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_tls->apply(request);
    transfer->reply = m_network ? m_network->get(request, m_limits.timeoutMs) : nullptr;
    if (!transfer->reply) {
        _fail(transfer, PictureDownload::NetworkError, QStringLiteral("no request could be made"));
        return;
    }
    QNetworkReply* reply = transfer->reply;

    transfer->stall = new QTimer(download);
    transfer->stall->setSingleShot(true);
    transfer->stall->setInterval(m_limits.stallTimeoutMs);
    connect(transfer->stall, &QTimer::timeout, download, [this, transfer] {
        _fail(transfer, PictureDownload::TimedOut, QStringLiteral("no progress for %1 ms").arg(m_limits.stallTimeoutMs));
    });
    transfer->stall->start();

    connect(reply, &QNetworkReply::metaDataChanged, download, [this, transfer] {
        QNetworkReply* r = transfer->reply;
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
            _fail(transfer, PictureDownload::HttpError, QStringLiteral("HTTP status %1").arg(status.toInt()));
            return;
        }
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            transfer->declared = length.toLongLong();
            if (transfer->declared > m_limits.maxBytes)
                _fail(transfer, PictureDownload::TooLarge,
                      QStringLiteral("%1 bytes declared, at most %2").arg(transfer->declared).arg(m_limits.maxBytes));
        }
    });
    connect(reply, &QNetworkReply::readyRead, download, [this, transfer] { _onData(transfer); });
    connect(reply, &QNetworkReply::finished, download, [this, transfer] { _onFinished(transfer); });
}

void PictureDownloader::_onData(const std::shared_ptr<Transfer>& transfer)
{
    if (transfer->ended || !transfer->reply)
        return;
    const QByteArray bytes = transfer->reply->readAll();
    if (bytes.isEmpty())
        return;
    transfer->received += bytes.size();
    // Counted as it comes: an answer without a declared length stops here too.
    if (transfer->received > m_limits.maxBytes) {
        _fail(transfer, PictureDownload::TooLarge, QStringLiteral("more than %1 bytes").arg(m_limits.maxBytes));
        return;
    }
    if (transfer->file->write(bytes) != bytes.size()) {
        _fail(transfer, PictureDownload::FileError, transfer->file->errorString());
        return;
    }
    transfer->stall->start();
    if (transfer->download)
        emit transfer->download->progress(transfer->received, transfer->declared);
}

void PictureDownloader::_onFinished(const std::shared_ptr<Transfer>& transfer)
{
    if (transfer->ended)
        return;
    _onData(transfer);
    if (transfer->ended)
        return;
    QNetworkReply* reply = transfer->reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Only the download's own time-out aborts it while it is connected.
        _fail(transfer, PictureDownload::TimedOut, QStringLiteral("longer than %1 ms").arg(m_limits.timeoutMs));
        return;
    }
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        _fail(transfer, PictureDownload::HttpError, QStringLiteral("HTTP status %1").arg(status.toInt()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
        _fail(transfer, PictureDownload::NetworkError, withoutQueries(reply->errorString(), reply->url()));
        return;
    }
    if (transfer->declared >= 0 && transfer->received != transfer->declared) {
        _fail(transfer, PictureDownload::NetworkError,
              QStringLiteral("%1 of %2 bytes arrived").arg(transfer->received).arg(transfer->declared));
        return;
    }
    if (!transfer->file->flush()) {
        _fail(transfer, PictureDownload::FileError, transfer->file->errorString());
        return;
    }
    const QString path = transfer->file->fileName();
    QString problem;
    if (!ImageModel::acceptablePictureSize(path, &problem).isValid()) {
        // A header that names a size beyond the limits is too many pixels; anything else is no picture.
        const bool sized = ImageModel::declaredPictureSize(path).isValid();
        _fail(transfer, sized ? PictureDownload::TooManyPixels : PictureDownload::NotAPicture, problem);
        return;
    }
    transfer->file->setAutoRemove(false);
    transfer->file->close();
    PictureDownload* download = transfer->download;
    _end(transfer);
    if (m_cache)
        m_cache->insert(download->url(), path);
    _answer(download, path, PictureDownload::NetworkError, true);
}

void PictureDownloader::_fail(const std::shared_ptr<Transfer>& transfer, PictureDownload::Failure failure, const QString& why)
{
    if (transfer->ended)
        return;
    PictureDownload* download = transfer->download;
    if (download)
        LOG_WARN << "Picture" << loggedUrl(download->url()) << "not downloaded:" << why;
    _end(transfer);
    _answer(download, QString(), failure, false);
}

void PictureDownloader::_end(const std::shared_ptr<Transfer>& transfer)
{
    if (transfer->ended)
        return;
    transfer->ended = true;
    --m_running;
    if (transfer->stall)
        transfer->stall->stop();
    if (QNetworkReply* reply = transfer->reply) {
        // The pooled access manager deletes the reply once it has finished.
        if (transfer->download)
            disconnect(reply, nullptr, transfer->download, nullptr);
        if (!reply->isFinished())
            reply->abort();
    }
    // A file kept for the cache was released already; anything else is removed here.
    transfer->file.reset();
    if (transfer->download)
        transfer->download->m_cancel = nullptr;
}

void PictureDownloader::_answer(PictureDownload* download, const QString& path, PictureDownload::Failure failure, bool ok)
{
    if (!download || download->m_answered)
        return;
    download->m_answered = true;
    if (ok)
        emit download->finished(path);
    else
        emit download->failed(failure);
    download->deleteLater();
}
