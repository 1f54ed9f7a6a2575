#include "network/update/HubServiceManager.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "app/WindowsUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

HubServiceManager::HubServiceManager(AppConfiguration* configuration, QObject* parent)
    : HubServiceManager(configuration, HubServiceAPI::Settings::fromConfiguration(*configuration), parent)
{
}

HubServiceManager::HubServiceManager(AppConfiguration* configuration, const HubServiceAPI::Settings& settings, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_serviceApi(settings)
{
    _connect();
}

HubServiceManager::~HubServiceManager()
{
    disconnect(&m_serviceApi, nullptr, this, nullptr);
}

void HubServiceManager::_connect()
{
    connect(&m_serviceApi, &HubServiceAPI::updateAvailable, this, &HubServiceManager::onUpdateAvailable);
    connect(&m_serviceApi, &HubServiceAPI::updateInfoError, this, &HubServiceManager::onUpdateInfoError);
    connect(&m_serviceApi, &HubServiceAPI::downloadReceiverError, this, &HubServiceManager::onDownloadSoftwareError);
    connect(&m_serviceApi, &HubServiceAPI::hubNameSucceed, this, &HubServiceManager::onHubNameSucceed);
    connect(&m_serviceApi, &HubServiceAPI::hubNameError, this, &HubServiceManager::onHubNameError);
    connect(&m_serviceApi, &HubServiceAPI::noUpdateAvailable, this, &HubServiceManager::noUpdateAvailable);
    connect(&m_serviceApi, &HubServiceAPI::downloadReceiverProgress, this, &HubServiceManager::downloadSoftwareProgress);
    connect(&m_serviceApi, &HubServiceAPI::receiverDownloaded, this, &HubServiceManager::onDownloaded);
    connect(&m_serviceApi, &HubServiceAPI::downloadReceiverCanceled, this, &HubServiceManager::downloadSoftwareCanceled);
}

QString HubServiceManager::hubId() const
{
    return m_configuration->hubId();
}

QString HubServiceManager::hubName() const
{
    return m_configuration->hubName();
}

bool HubServiceManager::isHubNameSaved() const
{
    return !hubName().isEmpty();
}

QString HubServiceManager::userId() const
{
    static const QString id = WindowsUtils::currentUserSid();
    return id;
}

void HubServiceManager::setHubName(const QString& name)
{
    if (m_apiToken.isEmpty()) {
        emit updateHubNameError(0);
        return;
    }
    m_serviceApi.uploadHubName(name, m_apiToken);
}

void HubServiceManager::updateCheck()
{
    m_reportUpdate = true;
    m_serviceApi.updateInfo();
}

void HubServiceManager::updateSofware()
{
    if (!m_apiToken.isEmpty())
        m_serviceApi.updateInfoOem();
}

void HubServiceManager::updateSoftware(const QString& downloadUrl, const QString& versionTag)
{
    const StatedInstaller stated = m_stated.value(downloadUrl);
    if (stated.digest.isEmpty()) {
        // Without a stated digest the download could not be checked, so it is not made.
        LOG_WARN << "No update information states a digest for the download of" << versionTag;
        emit unexpectedStatusCodeDownloadSotfwareError();
        return;
    }
    m_serviceApi.downloadReceiver(downloadUrl, versionTag, stated.digest, stated.size, m_apiToken);
}

void HubServiceManager::cancelUpdateSoftware()
{
    m_serviceApi.cancelDownloadReceiver();
}

void HubServiceManager::onUpdateAvailable(const QString& downloadUrl, int downloadSize, const QString& md5Sum, int,
                                          const QString& appVersionTag, const QString&, const QString& releasesNotes, bool forced)
{
    m_stated.insert(downloadUrl, { md5Sum.trimmed().toLower(), qint64(downloadSize) });
    if (m_reportUpdate) {
        m_reportUpdate = false;
        emit newUpdateAvailable(appVersionTag, downloadUrl, releasesNotes, qlonglong(downloadSize), forced);
        return;
    }
    updateSoftware(downloadUrl, appVersionTag);
}

void HubServiceManager::onUpdateInfoError(HubServiceAPI::ApiError error)
{
    qWarning() << Q_FUNC_INFO << int(error);
    switch (error) {
    case HubServiceAPI::BadRequest:
        emit badRequestUpdateInfoError();
        break;
    case HubServiceAPI::TokenMismatch:
        emit tokenMismatchUpdateInfoError();
        break;
    case HubServiceAPI::UnexistentVersion:
        emit unexistentVersionUpdateInfoError();
        break;
    default:
        emit unexpectedStatusCodeUpdateInfoError();
        break;
    }
}

void HubServiceManager::onDownloadSoftwareError(HubServiceAPI::ApiError error)
{
    switch (error) {
    case HubServiceAPI::DownloadInProgress:
        break;
    case HubServiceAPI::UnexistentVersion:
        emit unexistentVersionDownloadSoftwareError();
        break;
    default:
        emit unexpectedStatusCodeDownloadSotfwareError();
        break;
    }
}

void HubServiceManager::onDownloaded(const QString& filePath)
{
    m_downloaded.insert(filePath, HubServiceAPI::fileDigest(filePath));
    emit downloadSoftwareCompleted(filePath);
}

void HubServiceManager::onHubNameSucceed(const QString& hubName)
{
    m_configuration->setHubName(hubName);
    emit hubNameChanged(hubName);
}

void HubServiceManager::onHubNameError(HubServiceAPI::ApiError, int code)
{
    emit updateHubNameError(code);
}

void HubServiceManager::install(const QString& filePath)
{
    const QString command = m_configuration->installCommand();
    if (command.isEmpty()) {
        LOG_WARN << "No install command is configured (app/installCommand)";
        emit installSoftwareError(installNotSupportedText());
        return;
    }
    // The file may have changed since it was checked: only the bytes that were verified go.
    const QString expected = m_downloaded.value(filePath);
    if (expected.isEmpty() || HubServiceAPI::fileDigest(filePath) != expected) {
        LOG_WARN << "Not installing" << filePath << ": it is not a verified download";
        emit installSoftwareError(QStringLiteral("The release file is not the one downloaded"));
        return;
    }
    // An argument list, no shell: the path cannot become a command.
    if (!QProcess::startDetached(command, { filePath })) {
        LOG_WARN << "The install command" << command << "cannot be started";
        emit installSoftwareError(QStringLiteral("The install command cannot be started"));
        return;
    }
    LOG_INFO << "Installing" << filePath << "with" << command;
}

void HubServiceManager::removeDownloadedInstallers()
{
    const QString folder = QDir::cleanPath(HubServiceAPI::temporaryFolder());
    if (folder.isEmpty())
        return;
    const QString suffix = QStringLiteral("}") + HubServiceAPI::installerFileName();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1Char('{')) || !name.endsWith(suffix))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // A link is never followed nor removed; only plain files of ours go.
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        QFile::remove(path);
    }
}
