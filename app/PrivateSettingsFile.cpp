#include "app/PrivateSettingsFile.h"

#include "app/StandardPaths.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

PrivateSettingsFile::PrivateSettingsFile(const QString& path)
    : m_path(path)
{
    QString settingsPath = path;
    if (!path.isEmpty()) {
        switch (preparePrivateFile(path)) {
        case PrivateFile::Ready:
        case PrivateFile::Missing:
            // A file that cannot be made cannot be written either; sync says so.
            break;
        case PrivateFile::SymbolicLink:
            m_state = State::SymbolicLink;
            break;
        case PrivateFile::Unusable:
            m_state = State::Unusable;
            break;
        }
    }
    if (m_state != State::Ready) {
        m_scratch = std::make_unique<QTemporaryDir>();
        // Without a scratch folder, a path that can never exist: nothing is read or written then.
        settingsPath = m_scratch->isValid() ? m_scratch->filePath(QStringLiteral("settings.ini"))
                                            : QStringLiteral("/dev/null/settings.ini");
    }
    m_settings = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
    if (m_state != State::Ready)
        return;

    // The settings layer reads the file as it is made and reports what it found.
    if (m_settings->status() == QSettings::FormatError) {
        m_state = State::FormatError;
        m_copyPath = keepCopy(path);
    } else if (m_settings->status() == QSettings::AccessError) {
        m_state = State::Unreadable;
    }
}

PrivateSettingsFile::~PrivateSettingsFile() = default;

bool PrivateSettingsFile::sync()
{
    m_settings->sync();
    if (m_state == State::Unreadable)
        return false;
    // A format error found when reading stays the settings layer's status; whether the file can
    // be written is asked separately.
    return m_settings->status() != QSettings::AccessError && m_settings->isWritable();
}

QString PrivateSettingsFile::keepCopy(const QString& path)
{
    const int source = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0)
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString copyPath;
    int target = -1;
    for (int attempt = 0; attempt < 100 && target < 0; ++attempt) {
        copyPath = path + QStringLiteral(".unreadable-") + stamp + (attempt ? QStringLiteral("-%1").arg(attempt) : QString());
        target = ::open(QFile::encodeName(copyPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (target < 0 && errno != EEXIST)
            break;
    }
    bool copied = target >= 0;
    char buffer[16384];
    while (copied) {
        const ssize_t n = ::read(source, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = writeAll(target, buffer, n);
    }
    ::close(source);
    if (target >= 0) {
        copied = ::fsync(target) == 0 && copied;
        ::close(target);
        if (!copied)
            QFile::remove(copyPath);
    }
    return copied ? copyPath : QString();
}
