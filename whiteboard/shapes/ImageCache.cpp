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

bool ImageCache::isTemporaryFile(const QString& path)
{
    const QString folder = temporaryFolder();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile())
        return false;
    // Canonical on both sides: "<temp>/../x", "<temp>-other/x" and a folder inside that links
    // elsewhere all stay outside.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString fileFolder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (realFolder.isEmpty() || fileFolder.isEmpty())
        return false;
    return fileFolder == realFolder || fileFolder.startsWith(realFolder + QLatin1Char('/'));
}

void ImageCache::insert(const QUrl& url, const QString& path)
{
    if (url.isLocalFile())
        return;
    auto found = m_files.find(url);
    if (found != m_files.end()) {
        if (found->path == path) {
            found->lastUse = ++m_clock;
            return;
        }
        _forget(found, true);
    }
    Entry entry;
    entry.path = path;
    entry.bytes = std::max<qint64>(0, QFileInfo(path).size());
    entry.lastUse = ++m_clock;
    m_totalBytes += entry.bytes;
    m_files.insert(url, entry);
    _keepWithinLimits(url);
}

bool ImageCache::contains(const QUrl& url)
{
    if (!m_files.contains(url))
        return false;
    return _checkCacheEntry(url);
}

QString ImageCache::value(const QUrl& url)
{
    if (!contains(url))
        return QStringLiteral("");
    Entry& entry = m_files[url];
    entry.lastUse = ++m_clock;
    return entry.path;
}

void ImageCache::clear()
{
    for (const Entry& entry : qAsConst(m_files))
        _removeFile(entry.path);
    m_files.clear();
    m_totalBytes = 0;
}

void ImageCache::setLimits(qint64 maxBytes, int maxFiles)
{
    m_maxBytes = maxBytes;
    m_maxFiles = maxFiles;
    _keepWithinLimits(QUrl());
}

bool ImageCache::_checkCacheEntry(const QUrl& url)
{
    auto entry = m_files.find(url);
    if (QFileInfo(entry->path).isFile())
        return true;
    LOG_INFO << "Image cached at " << entry->path << " has been removed";
    _forget(entry, false);
    return false;
}

void ImageCache::_forget(QMap<QUrl, Entry>::iterator entry, bool removeFile)
{
    m_totalBytes -= entry->bytes;
    if (removeFile)
        _removeFile(entry->path);
    m_files.erase(entry);
}

void ImageCache::_keepWithinLimits(const QUrl& keep)
{
    while (m_files.size() > 1 && (m_totalBytes > m_maxBytes || m_files.size() > m_maxFiles)) {
        auto oldest = m_files.end();
        for (auto it = m_files.begin(); it != m_files.end(); ++it) {
            if (it.key() != keep && (oldest == m_files.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        if (oldest == m_files.end())
            return;
        _forget(oldest, true);
    }
}

void ImageCache::_removeFile(const QString& path)
{
    // A picture the user placed from elsewhere is never deleted.
    if (!isTemporaryFile(path))
        return;
    const QFileInfo file(path);
    QFile::remove(QFileInfo(file.absolutePath()).canonicalFilePath() + QLatin1Char('/') + file.fileName());
}
