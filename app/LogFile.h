#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tessary::log {

// One run's log file with a cap on its size. A line that would take the file past the cap first
// rotates it: the file becomes "<name>.1.log", an earlier "<name>.1.log" becomes "<name>.2.log"
// and so on up to the number of rotated files kept (the oldest goes), and the run goes on in a
// fresh file of its own name. The run's newest lines are thus always in the file that the log
// path names, and the rotated ones stay "*.log" files of the same folder, newest first by time,
// as the log package takes them. A run leaves at most (1 + rotated files) x the cap on disk.
//
// Opened for appending, so that a run started within the same second as an earlier one adds to
// that file instead of wiping it; readable by its owner only, because lines may name the hub and
// its servers. Not locked: the caller writes one line at a time.
class LogFile
{
public:
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kRotatedFiles = 2;

    // An empty path, or one that cannot be opened, makes a file that takes every write and keeps
    // nothing.
    explicit LogFile(const QString& path, qint64 maxFileBytes = kMaxFileBytes, int rotatedFiles = kRotatedFiles);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Appends the bytes whole (one line with its end), rotating first when they would take the
    // file past its cap.
    void write(const QByteArray& line);
    // Bytes in the present file.
    qint64 size() const { return m_size; }

    // "<folder>/<name>.<n>.log" for "<folder>/<name>.log" (n from 1, the newest rotated file).
    static QString rotatedPath(const QString& path, int n);

private:
    void _open(bool truncate);
    void _rotate();

    QString m_path;
    qint64 m_maxFileBytes;
    int m_rotatedFiles;
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace tessary::log
