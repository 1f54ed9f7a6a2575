#pragma once

#include "network/NetworkAccessManager.h"
#include "network/rest/ClientSettings.h"
#include "network/rest/ServiceTls.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AppConfiguration;
class QNetworkReply;
class QNetworkRequest;

// The client of the cloud back end's release and hub service, on the REST client's base URL and
// with its TLS (the server verified, the hub's certificate to the service's origin only): the
// update information of this version, the installer download and the hub's renaming. Each
// outcome is a signal.
//
// A download is written to the temporary folder as it arrives, ends where the update
// information said it would (its stated size, or a cap when it stated none) and is kept only
// when it is whole and its bytes match the MD5 digest stated; the API token goes with it only to
// the service's origin. An error reported during a download also ends it. The update
// information itself is read up to a cap.
class HubServiceAPI : public QObject
{
    Q_OBJECT

public:
    enum ApiError {
        Succeed = 0,
        Timeout = 1,
        UnexpectedStatusCode = 2,
        BadRequest = 3,
        Unauthorized = 5,
        NotAcceptable = 7,
        TokenMismatch = 10,
        UnexistentVersion = 11,
        DownloadInProgress = 12,
        NotFound = 13,
        TokenNotValid = 18,
        // The downloaded bytes are not those the update information stated.
        DigestMismatch = 19,
        // The download could not be written to the temporary folder.
        SaveFailed = 20,
        // The download is not the size the update information stated, or passes the cap.
        SizeMismatch = 21,
    };
    Q_ENUM(ApiError)

    // An installer is a few hundred megabytes; one that states more, or sends more when it
    // stated nothing, is not taken.
    static constexpr qint64 defaultMaxInstallerBytes = Q_INT64_C(1024) * 1024 * 1024;
    // The update information is a small JSON object.
    static constexpr qint64 maxUpdateInfoBytes = 1024 * 1024;
    // What the update information's reply may hold beyond the cap, to tell a longer one.
    static constexpr qint64 updateInfoOverBytes = 64 * 1024;

    // What the client needs of the deployment.
    struct Settings
    {
        Plovant::ClientSettings client; // base URL, TLS material, transfer time-out
        QString channel;                // "X-Release-Channel"
        QString serialNumber;           // "X-Serial-Number"
        QString machineId;              // "X-KQ-Device-Id"
        QByteArray tokenKey;            // the client-token key, 16 bytes
        qint64 maxInstallerBytes = defaultMaxInstallerBytes; // the most a download may be

        static Settings fromConfiguration(const AppConfiguration& configuration);
    };

    static constexpr int requestTimeoutMs = 15000;
    static const char* const applicationId;

    explicit HubServiceAPI(const Settings& settings, QObject* parent = nullptr);
    ~HubServiceAPI() override;

    void updateInfo();
    void updateInfoOem();
    // md5Sum and statedSize: what the update information stated for this download (a size of
    // 0 or less: none stated).
    void downloadReceiver(const QString& downloadUrl, const QString& versionTag, const QString& md5Sum, qint64 statedSize,
                          const QString& apiToken);
    void cancelDownloadReceiver();
    bool isDownloading() const { return !m_downloadReply.isNull(); }
    void uploadHubName(const QString& name, const QString& apiToken);

    QString updateInfoUrl() const { return m_updateInfoUrl; }

    // The fixed end of an installer's file name, and the folder downloads go to.
    static QString installerFileName();
    static QString temporaryFolder();
    // The lower-case hexadecimal MD5 of a file; empty when it cannot be read.
    static QString fileDigest(const QString& path);

signals:
    void noUpdateAvailable();
    void updateAvailable(const QString& downloadUrl, int downloadSize, const QString& md5Sum, int appVersionCode,
                         const QString& appVersionTag, const QString& updateMethod, const QString& releasesNotes, bool forced);
    void updateInfoError(HubServiceAPI::ApiError error);
    void receiverDownloaded(const QString& filePath);
    void downloadReceiverError(HubServiceAPI::ApiError error);
    void downloadReceiverProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadReceiverCanceled();
    void hubNameSucceed(const QString& hubName);
    void hubNameError(HubServiceAPI::ApiError error, int code);

public slots:
#ifdef Q_MOC_RUN
    void onReachabilityChanged(NetworkAccessibility status);
#else
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    void onReachabilityChanged(NetworkAccessibility status);
    QT_WARNING_POP
#endif

private:
    void _sendUpdateInfo();
    void _updateInfoFinished(QNetworkReply* reply, bool tooLong);
    void _checkDownloadLength();
    void _downloadData();
    void _refuseDownload(ApiError error, const QString& reason);
    void _downloadFinished();
    void _endDownload();
    void _hubNameFinished(QNetworkReply* reply);
    void _setCommonHeaders(QNetworkRequest& request);
    QString _clientToken(const QString& text) const;
    void _resetCookies();

    Settings m_settings;
    NetworkAccessManager* m_manager = nullptr;
    Plovant::ServiceTls m_tls;
    QString m_baseUrl;
    QString m_updateInfoUrl;

    QPointer<QNetworkReply> m_downloadReply;
    QString m_downloadVersion;
    QString m_expectedDigest;
    qint64 m_statedSize = 0;
    qint64 m_downloadLimit = 0;
    qint64 m_downloadReceived = 0;
    ApiError m_downloadRefusal = Succeed;
    std::unique_ptr<QFile> m_downloadFile;
    QCryptographicHash m_downloadHash { QCryptographicHash::Md5 };
    bool m_downloadCanceled = false;
    bool m_downloadErrorReported = false;
    bool m_downloadWriteFailed = false;
};
