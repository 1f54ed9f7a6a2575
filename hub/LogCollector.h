#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QFile;
class QSaveFile;

// Joins the program's newest log files into one text file, the log package that feedback carries:
// for each file, newest first and at most kMaxLogFiles, the line "=== File <name> ===", a blank
// line and the file's bytes as they stand. Only plain files named "*.log" in the data folder
// count (no folders, no symbolic links). The package is written owner-only into the private
// temporary folder as "SarvikHub-<yyyy_MM_dd-HH_mm_ss>.log"; its sender removes it once sent.
//
// The package takes at most its cap of bytes, headings included, and keeps the newest logs: the
// files go in newest first while they fit, and the first that does not fit gives its newest part,
// from the first line that begins inside what is left, and is the last. A file goes in with the
// size it had when the package began (the run's own log grows meanwhile).
//
// The files are copied piece by piece, never held whole, so that the package can be made on a
// worker thread (the feedback sender does) in little memory, whatever the logs weigh.
class LogCollector : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxLogFiles = 10;
    // The cloud service refuses a package above 20 MiB (413).
    static constexpr qint64 kMaxPackageBytes = 16 * 1024 * 1024;

    // dataFolder: where the log files are (applicationDataFolder); temporaryFolder: where the
    // package goes (firstStandardLocation of the temporary type).
    LogCollector(const QString& dataFolder, const QString& temporaryFolder, qint64 maxPackageBytes = kMaxPackageBytes,
                 QObject* parent = nullptr);

    // Once set (from any thread), the package under way is given up: nothing is left of it and
    // generateLogPackage returns "".
    void setStopFlag(std::shared_ptr<const std::atomic_bool> stop) { m_stop = std::move(stop); }

    // Writes the package and returns its path; "" when there is no log file (nothing is written),
    // the package cannot be written (with a log line) or it was stopped.
    QString generateLogPackage();

signals:
    void logPackageGenerated(QString filename);

private:
    struct LogFileEntry
    {
        QString path;
        qint64 size;
    };
    // The log files that go into the package, newest first, with their sizes now.
    QList<LogFileEntry> _logFiles() const;
    // Appends one file's heading and bytes, at most budget bytes in all, and lowers the budget
    // by what went; false when the package could not be written or was stopped.
    bool _appendFile(QSaveFile& package, const LogFileEntry& entry, qint64& budget) const;
    // Copies count bytes from the file's present position.
    bool _copy(QFile& from, QSaveFile& package, qint64 count) const;
    bool _stopped() const { return m_stop && m_stop->load(); }

    QString m_dataFolder;
    QString m_temporaryFolder;
    qint64 m_maxPackageBytes;
    std::shared_ptr<const std::atomic_bool> m_stop;
};
