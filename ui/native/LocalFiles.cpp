#include "ui/native/LocalFiles.h"

#include "app/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtQml/qqml.h>

namespace {

QStandardPaths::StandardLocation locationOf(int folder)
{
    switch (folder) {
    case LocalFiles::Desktop:
        return QStandardPaths::DesktopLocation;
    case LocalFiles::Documents:
        return QStandardPaths::DocumentsLocation;
    case LocalFiles::Downloads:
        return QStandardPaths::DownloadLocation;
    case LocalFiles::Pictures:
        return QStandardPaths::PicturesLocation;
    case LocalFiles::Music:
        return QStandardPaths::MusicLocation;
    case LocalFiles::Movies:
        return QStandardPaths::MoviesLocation;
    default:
        return QStandardPaths::HomeLocation;
    }
}

} // namespace

void LocalFiles::registerQmlType()
{
    qmlRegisterSingletonType<LocalFiles>("Hub", 1, 0, "LocalFiles", &LocalFiles::_create);
}

QObject* LocalFiles::_create(QQmlEngine*, QJSEngine*)
{
    return new LocalFiles;
}

QUrl LocalFiles::folderUrl(int folder) const
{
    QString path = QStandardPaths::writableLocation(locationOf(folder));
    if (path.isEmpty())
        path = QDir::homePath();
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        LOG_WARN << "The standard folder" << path << "is missing and cannot be made";
    return QUrl::fromLocalFile(path);
}

bool LocalFiles::fileExists(const QUrl& url) const
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    return info.isSymLink() || (info.exists() && !info.isDir());
}

void LocalFiles::readTimeZoneOnce()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
}
