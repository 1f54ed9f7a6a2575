#include "app/LogFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::log {

namespace {

bool writeWhole(int fd, const char* data, qint64 length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= n;
    }
    return true;
}

} // namespace

LogFile::LogFile(const QString& path, qint64 maxFileBytes, int rotatedFiles)
    : m_path(path)
    , m_maxFileBytes(qMax<qint64>(1, maxFileBytes))
    , m_rotatedFiles(qMax(0, rotatedFiles))
{
    _open(false);
}

LogFile::~LogFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString LogFile::rotatedPath(const QString& path, int n)
{
    const QString suffix = QStringLiteral(".log");
    const QString number = QLatin1Char('.') + QString::number(n);
    return path.endsWith(suffix) ? path.chopped(suffix.size()) + number + suffix : path + number;
}

void LogFile::_open(bool truncate)
{
    m_size = 0;
    const QByteArray path = QFile::encodeName(m_path);
    if (path.isEmpty())
        return;
    m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0600);
    if (m_fd < 0)
        return;
    ::fchmod(m_fd, 0600);
    struct stat info {};
    if (::fstat(m_fd, &info) == 0)
        m_size = qint64(info.st_size);
}

void LogFile::_rotate()
{
    if (m_rotatedFiles == 0) {
        // Nothing is kept: the file starts again.
        if (::ftruncate(m_fd, 0) == 0)
            m_size = 0;
        return;
    }
    ::close(m_fd);
    m_fd = -1;
    for (int n = m_rotatedFiles - 1; n >= 1; --n)
        std::rename(QFile::encodeName(rotatedPath(m_path, n)).constData(),
                    QFile::encodeName(rotatedPath(m_path, n + 1)).constData());
    std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(rotatedPath(m_path, 1)).constData());
    // Opened anew and emptied: a file that could not be moved aside starts again all the same, so
    // the cap holds.
    _open(true);
}

void LogFile::write(const QByteArray& line)
{
    if (m_fd < 0 || line.isEmpty())
        return;
    if (m_size > 0 && m_size + line.size() > m_maxFileBytes) {
        _rotate();
        if (m_fd < 0)
            return;
    }
    if (writeWhole(m_fd, line.constData(), line.size()))
        m_size += line.size();
}

} // namespace tessary::log
