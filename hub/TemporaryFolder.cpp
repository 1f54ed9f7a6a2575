/*
 * Creates, checks and removes files in one temporary folder, and refuses all three when its path
 * is empty. reserve() leaves an empty file behind and returns its name for the caller to fill.
 * remove() deletes only what ownFile() resolves to a regular file inside the folder.
 */
#include "hub/TemporaryFolder.h"

#include "app/ApplicationIdentity.h"
#include "app/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <sys/stat.h>

TemporaryFolder::TemporaryFolder(const QString& path)
    : m_path(path.isEmpty() ? QString() : QDir::cleanPath(path))
{
}

QString TemporaryFolder::reserve(const QString& prefix, const QString& suffix) const
{
    // A slash would lead the name into another directory, as a prefix "../x" does.
    if (m_path.isEmpty() || prefix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('/'))) {
        LOG_WARN << "No file can be made in the temporary folder" << m_path << "for" << prefix + suffix;
        return QString();
    }
    // QTemporaryFile makes the file itself, owner-only and never through an existing name.
    QTemporaryFile file(m_path + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX") + suffix);
    // Otherwise the destructor would delete the file on return and the name would be free again.
    file.setAutoRemove(false);
    if (!file.open()) {
        LOG_WARN << "Impossible to create a file in the temporary folder" << m_path << ":" << file.errorString();
        return QString();
    }
    return file.fileName();
}

QString TemporaryFolder::ownFile(const QString& path) const
{
    if (m_path.isEmpty() || path.isEmpty() || !QFileInfo(path).isAbsolute())
        return QString();
    struct stat info {};
    // lstat() looks at the last name itself, so a symbolic link is refused even when it points to
    // a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QString();
    // Real paths on both sides: "<temp>/../x", "<temp>-other/x" and a folder inside that links
    // elsewhere all stay outside.
    const QFileInfo file(path);
    const QString realFolder = QFileInfo(m_path).canonicalFilePath();
    const QString fileFolder = QFileInfo(file.absolutePath()).canonicalFilePath();
    // A path that does not exist resolves to an empty string, and two empty strings would pass as
    // equal below.
    if (realFolder.isEmpty() || fileFolder.isEmpty())
        return QString();
    if (fileFolder != realFolder && !fileFolder.startsWith(realFolder + QLatin1Char('/')))
        return QString();
    // Built on the resolved folder, so that remove() acts on the path that was checked.
    return fileFolder + QLatin1Char('/') + file.fileName();
}

bool TemporaryFolder::remove(const QString& path) const
{
    const QString own = ownFile(path);
    if (own.isEmpty()) {
        // exists() follows links and is false for a dangling one, hence isSymLink(). A file
        // already gone gives false without a log line.
        if (!path.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
            LOG_WARN << "Not a file of the temporary folder, left in place:" << path;
        return false;
    }
    if (!QFile::remove(own)) {
        LOG_WARN << "Impossible to remove" << own;
        return false;
    }
    return true;
}

bool TemporaryFolder::isUuid(const QString& text)
{
    const QUuid uuid = QUuid::fromString(text);
    // Text that does not parse gives a null uuid; the all-zero uuid is null too and is refused
    // with it.
    if (uuid.isNull())
        return false;
    // The parser stops after the uuid: what follows it, and half a pair of braces, must not pass.
    return text.compare(uuid.toString(QUuid::WithBraces), Qt::CaseInsensitive) == 0
        || text.compare(uuid.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) == 0;
}

QString TemporaryFolder::picturePrefix()
{
    return QLatin1String(ApplicationIdentity::kHubName) + QLatin1Char('.');
}
