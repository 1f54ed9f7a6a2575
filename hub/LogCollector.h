#pragma once

#include <QObject>
#include <QString>

// Joins the program's newest log files into one text file, the log package that feedback carries:
// for each file, newest first and at most kMaxLogFiles, the line "=== File <name> ===", a blank
// line and the file's bytes as they stand. Only plain files named "*.log" in the data folder
// count (no folders, no symbolic links). The package is written owner-only into the private
// temporary folder as "SarvikHub-<yyyy_MM_dd-HH_mm_ss>.log"; its sender removes it once sent.
class LogCollector : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxLogFiles = 10;

    // dataFolder: where the log files are (applicationDataFolder); temporaryFolder: where the
    // package goes (firstStandardLocation of the temporary type).
    LogCollector(const QString& dataFolder, const QString& temporaryFolder, QObject* parent = nullptr);

    // Writes the package and returns its path; "" when there is no log file (nothing is written)
    // or the package cannot be written (with a log line).
    QString generateLogPackage();

signals:
    void logPackageGenerated(QString filename);

private:
    // The log files that go into the package, newest first.
    QStringList _logFiles() const;
    QByteArray _packageContent() const;

    QString m_dataFolder;
    QString m_temporaryFolder;
};
