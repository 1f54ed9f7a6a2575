/*
 * Picks the newest logs and streams them into one package under a single byte budget.
 * generateLogPackage lists the files, then hands each to _appendFile, which lowers the shared
 * budget and lets _copy move the bytes. Both helpers look at the stop flag before each chunk. A
 * false from either ends the package, and nothing appears under the final name until commit has
 * succeeded.
 */
#include "hub/LogCollector.h"

#include "app/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// What one read takes from a log file.
constexpr qint64 kCopyChunk = 256 * 1024;
} // namespace

LogCollector::LogCollector(const QString& dataFolder, const QString& temporaryFolder, qint64 maxPackageBytes, QObject* parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
    , m_temporaryFolder(temporaryFolder)
    , m_maxPackageBytes(maxPackageBytes)
{
}

// QDir::Time sorts newest first, so cutting the list at kMaxLogFiles drops the oldest. The sizes
// noted here later bound what is copied.
QList<LogCollector::LogFileEntry> LogCollector::_logFiles() const
{
    // QDir takes an empty path as the current directory, whose logs must not be picked up.
    if (m_dataFolder.isEmpty())
        return {};
    const QDir folder(m_dataFolder);
    QFileInfoList files =
        folder.entryInfoList({ QStringLiteral("*.log") }, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time);
    QList<LogFileEntry> entries;
    for (const QFileInfo& file : files.mid(0, kMaxLogFiles))
        entries.append({ file.absoluteFilePath(), file.size() });
    return entries;
}

// False means stopped or a failed write, and the caller then discards the package. A source that
// ends early still counts as success.
bool LogCollector::_copy(QFile& from, QSaveFile& package, qint64 count) const
{
    QByteArray chunk;
    while (count > 0) {
        if (_stopped())
            return false;
        chunk = from.read(qMin(count, kCopyChunk));
        // A file that ended sooner (cut meanwhile) gives what it had.
        if (chunk.isEmpty())
            return true;
        if (package.write(chunk) != chunk.size())
            return false;
        count -= chunk.size();
    }
    return true;
}

bool LogCollector::_appendFile(QSaveFile& package, const LogFileEntry& entry, qint64& budget) const
{
    const QByteArray heading = "=== File " + QFileInfo(entry.path).fileName().toUtf8() + " ===\n\n";
    // A zero budget ends the caller's loop. The result is true because the package so far is good.
    if (heading.size() > budget) {
        budget = 0;
        return true;
    }
    if (package.write(heading) != heading.size())
        return false;
    budget -= heading.size();

    // A file that cannot be read gives its heading only.
    QFile file(entry.path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARN << "The log file" << entry.path << "could not be read:" << file.errorString();
        return true;
    }
    if (entry.size <= budget) {
        // The noted size is charged in full, even if the file turns out shorter when copied.
        budget -= entry.size;
        return _copy(file, package, entry.size);
    }
    // Only its newest part fits: from the first line that begins in the last budget bytes.
    qint64 start = entry.size - budget;
    budget = 0;
    // Reading starts one byte early to see whether a line begins exactly at start. With size 1000
    // and budget 300, start is 700 and reading begins at 699: a line break there keeps start at
    // 700, while one at 704 (index 5) moves it to 705, so 295 bytes are copied.
    if (!file.seek(start - 1))
        return true;
    for (;;) {
        if (_stopped())
            return false;
        const QByteArray chunk = file.read(qMin(kCopyChunk, entry.size - (start - 1)));
        // No line break in the tail: the file gives its heading only.
        if (chunk.isEmpty())
            return true;
        const int lineEnd = chunk.indexOf('\n');
        if (lineEnd >= 0) {
            start += lineEnd;
            break;
        }
        start += chunk.size();
    }
    return start < entry.size && file.seek(start) ? _copy(file, package, entry.size - start) : true;
}

QString LogCollector::generateLogPackage()
{
    const QList<LogFileEntry> files = _logFiles();
    if (files.isEmpty())
        return QString();
    if (m_temporaryFolder.isEmpty()) {
        LOG_WARN << "No temporary folder for the log package";
        return QString();
    }
    const QString path = m_temporaryFolder + QDir::separator() + QStringLiteral("SarvikHub-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd-HH_mm_ss")) + QStringLiteral(".log");
    // Written beside and then put in place, so a package of the same second still being sent
    // keeps its own bytes.
    QSaveFile package(path);
    // The permissions are narrowed before the first log byte is written.
    if (!package.open(QIODevice::WriteOnly) || !package.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        LOG_WARN << "The log package" << path << "could not be written:" << package.errorString();
        return QString();
    }
    qint64 budget = m_maxPackageBytes;
    for (const LogFileEntry& file : files) {
        if (budget <= 0)
            break;
        if (!_appendFile(package, file, budget)) {
            package.cancelWriting();
            // Stopping is no write error, so it leaves no warning.
            if (!_stopped())
                LOG_WARN << "The log package" << path << "could not be written:" << package.errorString();
            return QString();
        }
    }
    if (!package.commit()) {
        LOG_WARN << "The log package" << path << "could not be written:" << package.errorString();
        return QString();
    }
    emit logPackageGenerated(path);
    return path;
}
