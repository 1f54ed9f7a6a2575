#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

// The table from a remote picture's URL to the local file that holds its download, so that a
// board opened again reads its pictures from disk. GUI thread only. Files are deleted only inside
// the program's temporary folder: a URL re-mapped to another file drops the old one, and clear
// (also on destruction) drops them all.
class ImageCache
{
public:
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

    // The folder whose files the cache may delete.
    static QString temporaryFolder();

private:
    bool _checkCacheEntry(const QUrl& url);
    void _removeFile(const QString& path);

    QMap<QUrl, QString> m_files;
};
