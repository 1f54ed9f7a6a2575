#include "app/StandardPaths.h"

#include "app/ApplicationIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace {

using ApplicationIdentity::kFolderName;
using ApplicationIdentity::kOrganizationName;

QString dataRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_DATA_ROOT");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(QDir(fromEnvironment).absolutePath());
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The folder the program uses for a location type, or a null text for the types it does not use.
QString locationFor(QStandardPaths::StandardLocation type)
{
    switch (type) {
    case QStandardPaths::DesktopLocation:
    case QStandardPaths::DocumentsLocation:
    case QStandardPaths::MusicLocation:
    case QStandardPaths::MoviesLocation:
    case QStandardPaths::PicturesLocation:
    case QStandardPaths::HomeLocation:
    case QStandardPaths::DownloadLocation: {
        const QString path = QStandardPaths::writableLocation(type);
        return path.isNull() ? QStringLiteral("") : path;
    }
    case QStandardPaths::TempLocation: {
        const QString base = privateUserFolder();
        if (base.isEmpty())
            return QStringLiteral("");
        const QString temp = base + QStringLiteral("/Temp");
        return makePrivateFolder(temp) ? temp : QStringLiteral("");
    }
    case QStandardPaths::AppDataLocation: {
        const QString root = dataRoot();
        return root.isNull() ? QStringLiteral("") : root;
    }
    default:
        return QString();
    }
}

} // namespace

bool makePrivateFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList standardLocations(QStandardPaths::StandardLocation type)
{
    const QString path = locationFor(type);
    if (path.isNull()) {
        qWarning("StandarLocationToKnownFolderID not implemented!!!!");
        return QStringList(QString(""));
    }
    return QStringList(path);
}

QString firstStandardLocation(QStandardPaths::StandardLocation type)
{
    return standardLocations(type).value(0);
}

QString applicationDataFolder()
{
    QString base = firstStandardLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return QString();
    if (!base.contains(QLatin1String(kOrganizationName)))
        base += QLatin1Char('/') + QLatin1String(kOrganizationName);
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kFolderName));
    if (!QFileInfo(folder).isDir() && !makePrivateFolder(folder))
        return QString();
    return QFileInfo(folder).absoluteFilePath();
}

QString privateUserFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString folder = cache + QLatin1Char('/') + QLatin1String(kOrganizationName) + QLatin1Char('/') + QLatin1String(kFolderName);
    if (!QFileInfo(folder).isDir() && !makePrivateFolder(folder))
        return QString();
    return folder;
}
