#include "app/StandardPaths.h"

#include "app/ApplicationIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString privateFolderProblem(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(info.st_uid);
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("other users may write to it (mode %1)").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

PrivateFile preparePrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT)
            return PrivateFile::Missing;
        // O_EXCL with O_CREAT never follows a link, not even one placed meanwhile.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == EEXIST ? preparePrivateFile(path) : PrivateFile::Missing;
        ::close(fd);
        return PrivateFile::Ready;
    }
    if (S_ISLNK(info.st_mode))
        return PrivateFile::SymbolicLink;
    if (!S_ISREG(info.st_mode))
        return PrivateFile::Unusable;
    if ((info.st_mode & 07777) == 0600)
        return PrivateFile::Ready;
    // Through a descriptor of the file itself, so that a link placed meanwhile is not followed.
    int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(native.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return PrivateFile::SymbolicLink;
        ::fchmodat(AT_FDCWD, native.constData(), 0600, AT_SYMLINK_NOFOLLOW);
        return PrivateFile::Ready;
    }
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular)
        ::fchmod(fd, 0600);
    ::close(fd);
    return regular ? PrivateFile::Ready : PrivateFile::Unusable;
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
