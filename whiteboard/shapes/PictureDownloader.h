#pragma once

#include "network/rest/ClientSettings.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class ImageCache;
class NetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

namespace Plovant {
class ServiceTls;
}

// One picture being fetched for the board. It answers once, on the GUI thread: finished with the
// local file, which the picture cache then holds, or failed with the reason. cancel() ends it
// without an answer. The downloader deletes it later once it has answered or was cancelled.
class PictureDownload : public QObject
{
    Q_OBJECT

public:
    enum Failure {
        NotAllowed,    // not https on the service's own host and port
        NetworkError,  // no complete answer (refused, dropped, cut short, TLS refused)
        HttpError,     // an answer other than 2xx, redirects included
        TooLarge,      // more bytes than the toolbar accepts for a picture
        TimedOut,      // no progress for too long, or longer than the whole download may take
        NotAPicture,   // the bytes are no picture Qt reads, or do not say their size
        TooManyPixels, // a picture larger than the ones shown (ImageModel's limits)
        FileError,     // the private temporary folder cannot take the file
    };
    Q_ENUM(Failure)

    QUrl url() const { return m_url; }
    bool isAnswered() const { return m_answered; }

    // No answer follows; a partial file is removed and nothing enters the cache.
    void cancel();

signals:
    void finished(const QString& path);
    void failed(PictureDownload::Failure failure);
    // Bytes received so far and the declared total (-1 when not declared).
    void progress(qint64 received, qint64 total);

private:
    friend class PictureDownloader;
    explicit PictureDownload(const QUrl& url, QObject* parent);

    QUrl m_url;
    bool m_answered = false;
    std::function<void()> m_cancel;
};

// Fetches the pictures that other hubs and the service name on a board. Those addresses come from
// outside, so only one kind is fetched: https on the cloud service's own host and port (the host
// of "rest/host", where the service keeps a workspace's files), with the server verified as the
// REST client verifies it; never file:, qrc:, plain http or another host. Redirects are not
// followed. A download may take no more bytes than the toolbar accepts for a picture, is stopped
// when it makes no progress or takes too long, lands in the program's private temporary folder
// and is handed over only when its header declares a picture within ImageModel's limits, before
// anything is decoded. The picture cache answers for an address it already holds. GUI thread.
class PictureDownloader : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // The toolbar's limit for a picture placed from a file.
        qint64 maxBytes = 26214400;
        // The longest a whole download may take, and the longest without a byte.
        int timeoutMs = 120000;
        int stallTimeoutMs = 30000;
    };

    // The service's address and TLS material come from the REST client's settings; their
    // transferTimeoutMs is the stall time-out. cache is not owned.
    PictureDownloader(const Plovant::ClientSettings& settings, ImageCache* cache, QObject* parent = nullptr);
    // Downloads still running are cancelled.
    ~PictureDownloader() override;

    Limits limits() const { return m_limits; }
    void setLimits(const Limits& limits) { m_limits = limits; }

    // https, the service's host and port, no user information.
    bool isAllowed(const QUrl& url) const;
    // Starts fetching url (or takes it from the cache) and returns its download, which answers
    // later in every case. When owner is given and destroyed first, the download is cancelled:
    // a picture whose model goes away meanwhile is never added.
    PictureDownload* download(const QUrl& url, QObject* owner = nullptr);
    int runningCount() const { return m_running; }

private:
    struct Transfer;

    void _start(PictureDownload* download);
    void _onData(const std::shared_ptr<Transfer>& transfer);
    void _onFinished(const std::shared_ptr<Transfer>& transfer);
    void _fail(const std::shared_ptr<Transfer>& transfer, PictureDownload::Failure failure, const QString& why);
    void _end(const std::shared_ptr<Transfer>& transfer);
    void _answer(PictureDownload* download, const QString& path, PictureDownload::Failure failure, bool ok);

    std::unique_ptr<Plovant::ServiceTls> m_tls;
    QUrl m_service;
    ImageCache* m_cache;
    Limits m_limits;
    NetworkAccessManager* m_network = nullptr;
    int m_running = 0;
};
