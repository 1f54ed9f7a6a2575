#include "app/MessageHandler.h"

#include "app/ApplicationIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::log {

namespace {

QMutex s_pathMutex;
QString s_logPath;

// Guards both outputs, so that every message reaches each of them as one whole line.
QMutex s_writeMutex;

const char* const kDroppedPrefixes[] = {
    "DEPRECATION:",
    "QSortFilterProxyModel:",
    "QPen::setWidthF:",
    "QObject: Cannot create",
    "(Parent is",
    "qrc:/components/TextToolbar.qml",
    "qrc:/components/OfficeDocumentViewer.qml",
    "QQmlExpression: Expression",
};

void writeWhole(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= n;
    }
}

// The log file of the run. Opened for appending, so that a run started within the same
// second as an earlier one adds to that file instead of wiping it; readable by the owner
// only, because lines may name the hub and its servers.
int logFileDescriptor()
{
    static const int fd = [] {
        const QByteArray path = QFile::encodeName(logPath());
        if (path.isEmpty())
            return -1;
        const int opened = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (opened >= 0)
            ::fchmod(opened, 0600);
        return opened;
    }();
    return fd;
}

} // namespace

QString buildLogPath(const QString& dataFolder, const QDateTime& startTime)
{
    return dataFolder + QLatin1Char('/') + QLatin1String(ApplicationIdentity::kApplicationName)
           + startTime.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".log");
}

QString logPath()
{
    QMutexLocker lock(&s_pathMutex);
    return s_logPath;
}

void setLogPath(const QString& path)
{
    QMutexLocker lock(&s_pathMutex);
    s_logPath = path;
}

bool isDroppedMessage(const QString& message)
{
    for (const char* prefix : kDroppedPrefixes) {
        if (message.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context)
    const int fd = logFileDescriptor();
    if (isDroppedMessage(message))
        return;

    QByteArray line = message.toUtf8();
    line.append('\n');

    QMutexLocker lock(&s_writeMutex);
    writeWhole(STDOUT_FILENO, line);
    if (type != QtDebugMsg && fd >= 0)
        writeWhole(fd, line);
}

void installMessageHandler()
{
    qInstallMessageHandler(messageHandler);
}

void writeOutput(const QByteArray& text)
{
    QMutexLocker lock(&s_writeMutex);
    writeWhole(STDOUT_FILENO, text);
}

} // namespace tessary::log
