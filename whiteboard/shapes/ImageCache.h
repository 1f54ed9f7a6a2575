#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

// The table from a remote picture's URL to the local file that holds its download, so that a
// board opened again reads its pictures from disk. GUI thread only. Files are deleted only inside
// the program's private temporary folder, judged on canonical paths: a URL re-mapped to another
// file drops the old one, the least recently used downloads go once the table holds more than its
// limits, and clear (also on destruction) drops them all. The table hands out local paths to the
// canvas only; what goes to the service and other hubs is the URL.
class ImageCache
{
public:
    // A board of large photographs fits; a session that opens board after board does not fill
    // the disk.
    static constexpr qint64 defaultMaxBytes = 512LL * 1024 * 1024;
    static constexpr int defaultMaxFiles = 1000;

    // Process-wide because downloads outlive the board that made them: every board of the
    // session shares one table, and it empties the temporary folder's pictures at exit.
    static ImageCache& instance();

    ImageCache() = default;
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // Ignored for a URL that is itself a local file.
    void insert(const QUrl& url, const QString& path);
    // False also when the mapped file has gone; the entry is then forgotten.
    bool contains(const QUrl& url);
    // The mapped file, or "" when contains is false.
    QString value(const QUrl& url);
    void clear();

    // Beyond either limit the least recently used entries are dropped (their files deleted when
    // they are downloads in the temporary folder); the entry just inserted always stays.
    void setLimits(qint64 maxBytes, int maxFiles);
    int count() const { return m_files.size(); }

    // The folder whose files the cache may delete.
    static QString temporaryFolder();
    // A regular file (not a link) whose real folder is the temporary folder or lies below it.
    static bool isTemporaryFile(const QString& path);

private:
    struct Entry
    {
        QString path;
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };

    bool _checkCacheEntry(const QUrl& url);
    void _removeFile(const QString& path);
    void _forget(QMap<QUrl, Entry>::iterator entry, bool removeFile);
    void _keepWithinLimits(const QUrl& keep);

    QMap<QUrl, Entry> m_files;
    quint64 m_clock = 0;
    qint64 m_totalBytes = 0;
    qint64 m_maxBytes = defaultMaxBytes;
    int m_maxFiles = defaultMaxFiles;
};
