#pragma once

#include "network/update/HubServiceAPI.h"

#include <QHash>
#include <QObject>
#include <QString>

class AppConfiguration;

// The hub's identity for the interface (hubServiceManager: its id, name, the local account's id
// and the API token of the current sign-in), the hub's renaming, and the software updater: the
// update check, the installer download with progress and cancel, and the install.
//
// A release is installed by the program that "app/installCommand" names, given the release file
// as its one argument and started without a shell; only a file this manager downloaded whose
// bytes still match the digest the update information stated is handed over.
class HubServiceManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString hubName READ hubName WRITE setHubName NOTIFY hubNameChanged)
    Q_PROPERTY(QString hubId READ hubId NOTIFY hubIdChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)

public:
    // The configuration outlives this object.
    explicit HubServiceManager(AppConfiguration* configuration, QObject* parent = nullptr);
    // Tests give the client's settings themselves.
    HubServiceManager(AppConfiguration* configuration, const HubServiceAPI::Settings& settings, QObject* parent = nullptr);
    ~HubServiceManager() override;

    Q_INVOKABLE QString hubId() const;
    Q_INVOKABLE QString hubName() const;
    Q_INVOKABLE bool isHubNameSaved() const;
    Q_INVOKABLE QString userId() const;
    Q_INVOKABLE void setToken(const QString& token) { m_apiToken = token; }
    Q_INVOKABLE QString token() const { return m_apiToken; }
    void setHubName(const QString& name);

    Q_INVOKABLE void updateCheck();
    Q_INVOKABLE void updateSoftware(const QString& downloadUrl, const QString& versionTag);
    Q_INVOKABLE void updateSofware();
    Q_INVOKABLE void cancelUpdateSoftware();
    Q_INVOKABLE void install(const QString& filePath);

    // The installers earlier runs downloaded; other files and symbolic links stay.
    static void removeDownloadedInstallers();

    HubServiceAPI& serviceApi() { return m_serviceApi; }

    static QString installNotSupportedText() { return QStringLiteral("Installing updates is not supported here"); }

signals:
    void updateAvailable(const QString& appVersionTag, const QString& downloadUrl, const QString& releaseNotes, qlonglong downloadSize, bool forced);
    void newUpdateAvailable(const QString& appVersionTag, const QString& downloadUrl, const QString& releaseNotes, qlonglong downloadSize, bool forced);
    void noUpdateAvailable();
    void badRequestUpdateInfoError();
    void tokenMismatchUpdateInfoError();
    void unexistentVersionUpdateInfoError();
    void unexpectedStatusCodeUpdateInfoError();
    void downloadSoftwareProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadSoftwareCompleted(const QString& filePath);
    void unexistentVersionDownloadSoftwareError();
    void unexpectedStatusCodeDownloadSotfwareError();
    void downloadSoftwareCanceled();
    void hubNameChanged(const QString& hubName);
    void updateHubNameError(int code);
    void hubIdChanged();
    void userIdChanged();
    // The release could not be handed to the install command, or there is none.
    void installSoftwareError(const QString& error);

private slots:
    void onUpdateAvailable(const QString& downloadUrl, int downloadSize, const QString& md5Sum, int appVersionCode,
                           const QString& appVersionTag, const QString& updateMethod, const QString& releasesNotes, bool forced);
    void onUpdateInfoError(HubServiceAPI::ApiError error);
    void onDownloadSoftwareError(HubServiceAPI::ApiError error);
    void onHubNameSucceed(const QString& hubName);
    void onHubNameError(HubServiceAPI::ApiError error, int code);
    void onDownloaded(const QString& filePath);

private:
    void _connect();

    AppConfiguration* m_configuration;
    HubServiceAPI m_serviceApi;
    QString m_apiToken;
    bool m_reportUpdate = false;
    // What a download URL's update information stated of the installer.
    struct StatedInstaller
    {
        QString digest;
        qint64 size = 0;
    };
    QHash<QString, StatedInstaller> m_stated;
    // Each download's file and its digest.
    QHash<QString, QString> m_downloaded;
};
