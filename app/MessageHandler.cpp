#include "app/MessageHandler.h"

#include "app/ApplicationIdentity.h"
#include "app/LogFile.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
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

// The log file of the run, on the log path as it is at the first message. Never destroyed:
// messages may come from other threads while the process ends.
LogFile& runLogFile()
{
    static LogFile* const file = new LogFile(logPath());
    return *file;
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

QByteArray cappedLine(const QString& message)
{
    QByteArray line = message.toUtf8();
    if (line.size() <= kMaxLineBytes)
        return line;
    int cut = kMaxLineBytes;
    // Back to the first byte of a character.
    while (cut > 0 && (uchar(line.at(cut)) & 0xC0) == 0x80)
        --cut;
    const qsizetype dropped = line.size() - cut;
    line.truncate(cut);
    return line + " [" + QByteArray::number(qlonglong(dropped)) + " bytes cut]";
}

QString peerText(const QString& text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    int cut = qMax(0, maxLength);
    // Never half a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("... (%1 characters)").arg(text.size());
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context)
    LogFile& file = runLogFile();
    if (isDroppedMessage(message))
        return;

    // Whatever a message holds (a peer's text too), one line takes at most kMaxLineBytes.
    QByteArray line = cappedLine(message);
    line.append('\n');

    QMutexLocker lock(&s_writeMutex);
    writeWhole(STDOUT_FILENO, line);
    if (type != QtDebugMsg)
        file.write(line);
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
