#include "hub/LogCollector.h"

#include "app/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

LogCollector::LogCollector(const QString& dataFolder, const QString& temporaryFolder, QObject* parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
    , m_temporaryFolder(temporaryFolder)
{
}

QStringList LogCollector::_logFiles() const
{
    if (m_dataFolder.isEmpty())
        return {};
    const QDir folder(m_dataFolder);
    QStringList files = folder.entryList({ QStringLiteral("*.log") }, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time);
    if (files.size() > kMaxLogFiles)
        files = files.mid(0, kMaxLogFiles);
    for (QString& file : files)
        file = folder.filePath(file);
    return files;
}

QByteArray LogCollector::_packageContent() const
{
    QByteArray package;
    for (const QString& path : _logFiles()) {
        package += "=== File " + QFileInfo(path).fileName().toUtf8() + " ===\n\n";
        // A file that cannot be read gives its heading only.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            package += file.readAll();
        else
            LOG_WARN << "The log file" << path << "could not be read:" << file.errorString();
    }
    return package;
}

QString LogCollector::generateLogPackage()
{
    const QByteArray package = _packageContent();
    if (package.isEmpty())
        return QString();
    if (m_temporaryFolder.isEmpty()) {
        LOG_WARN << "No temporary folder for the log package";
        return QString();
    }
    const QString path = m_temporaryFolder + QDir::separator() + QStringLiteral("SarvikHub-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd-HH_mm_ss")) + QStringLiteral(".log");
    // Written beside and then put in place, so a package of the same second still being sent
    // keeps its own bytes.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(package) != package.size() || !file.commit()) {
        LOG_WARN << "The log package" << path << "could not be written:" << file.errorString();
        return QString();
    }
    emit logPackageGenerated(path);
    return path;
}
