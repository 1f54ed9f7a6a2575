#include "whiteboard/shapes/ImageCache.h"

#include "app/Logging.h"
#include "app/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ImageCache& ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

ImageCache::~ImageCache()
{
    clear();
}

QString ImageCache::temporaryFolder()
{
    return firstStandardLocation(QStandardPaths::TempLocation);
}

void ImageCache::insert(const QUrl& url, const QString& path)
{
    if (url.isLocalFile())
        return;
    const auto found = m_files.constFind(url);
    if (found != m_files.constEnd()) {
        if (found.value() == path)
            return;
        _removeFile(found.value());
    }
    m_files.insert(url, path);
}

bool ImageCache::contains(const QUrl& url)
{
    if (!m_files.contains(url))
        return false;
    return _checkCacheEntry(url);
}

QString ImageCache::value(const QUrl& url)
{
    return contains(url) ? m_files.value(url) : QStringLiteral("");
}

void ImageCache::clear()
{
    for (const QString& path : qAsConst(m_files))
        _removeFile(path);
    m_files.clear();
}

bool ImageCache::_checkCacheEntry(const QUrl& url)
{
    const QString path = m_files.value(url);
    if (QFileInfo::exists(path))
        return true;
    LOG_INFO << "Image cached at " << path << " has been removed";
    m_files.remove(url);
    return false;
}

void ImageCache::_removeFile(const QString& path)
{
    // The path is cleaned before the prefix test, so "<temp>/../x" and "<temp>-other/x" stay
    // outside: a picture the user placed from elsewhere is never deleted.
    const QString folder = temporaryFolder();
    if (folder.isEmpty() || path.isEmpty())
        return;
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!cleaned.startsWith(QDir::cleanPath(folder) + QLatin1Char('/')))
        return;
    if (QFileInfo::exists(cleaned))
        QFile::remove(cleaned);
}
