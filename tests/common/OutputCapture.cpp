/*
 * Redirects what the test process prints, at two levels: the standard output by swapping its file
 * descriptor, and Qt's log messages by swapping the message handler. The handler classes install
 * themselves when made and put the former handler back when destroyed, so nested ones must go in
 * reverse order of their making. Qt takes a plain function as handler, hence the file-level
 * variables through which the static handlers find their capture or their predecessor.
 */
#include "tests/common/OutputCapture.h"

#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    m_file.open();
    // Text still in stdio's buffer belongs to the time before the capture; unflushed, it would
    // land in the file.
    std::fflush(stdout);
    m_saved = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    restore();
}

QByteArray StdoutCapture::restore()
{
    // Once restored, m_saved is -1: a further call, such as the destructor's, leaves the
    // descriptors alone and only reads the file again.
    if (m_saved >= 0) {
        // Must come before the switch back, or buffered text of the capture would go to the real
        // output.
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    return readWholeFile(m_file.fileName());
}

namespace {

// Atomic because the handler reads it on whichever thread logs.
std::atomic<MessageCapture*> s_current{nullptr};

// Qt's message types are not ordered by severity: info (4) lies between debug (0) and warning (1).
int severity(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 0;
    case QtInfoMsg: return 1;
    case QtWarningMsg: return 2;
    case QtCriticalMsg: return 3;
    case QtFatalMsg: return 4;
    }
    return 0;
}

} // namespace

MessageCapture::MessageCapture(QtMsgType lowest, PassOn passOn)
    : m_lowest(lowest)
    , m_passOn(passOn)
{
    s_current.store(this);
    m_previous = qInstallMessageHandler(&MessageCapture::_handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    s_current.store(nullptr);
}

QStringList MessageCapture::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

bool MessageCapture::contains(const QString& text) const
{
    QMutexLocker lock(&m_mutex);
    for (const QString& message : m_messages)
        if (message.contains(text))
            return true;
    return false;
}

void MessageCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

void MessageCapture::_handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    MessageCapture* capture = s_current.load();
    if (!capture)
        return;
    if (severity(type) >= severity(capture->m_lowest)) {
        // Released before the message is passed on: this mutex is not recursive, and a former
        // handler that logs would come back here and block on it.
        QMutexLocker lock(&capture->m_mutex);
        capture->m_messages.append(message);
    }
    // Does not depend on the level: with the lowest at warning, an info message (1 < 2) is not
    // recorded but still passed on.
    if (capture->m_passOn == PassOn::Yes && capture->m_previous)
        capture->m_previous(type, context, message);
}

namespace {

// Recursive: a handler may log while it handles a message.
QRecursiveMutex s_serialisedMutex;
QtMessageHandler s_serialisedPrevious = nullptr;

} // namespace

SerialisedMessages::SerialisedMessages()
{
    // A thread that logs right after the installation waits here until the former handler is
    // stored, so its message is not lost.
    QMutexLocker lock(&s_serialisedMutex);
    s_serialisedPrevious = qInstallMessageHandler(&SerialisedMessages::_handler);
}

SerialisedMessages::~SerialisedMessages()
{
    QMutexLocker lock(&s_serialisedMutex);
    qInstallMessageHandler(s_serialisedPrevious);
    s_serialisedPrevious = nullptr;
}

void SerialisedMessages::_handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Held while the former handler runs, which is what keeps two threads out of it at once.
    QMutexLocker lock(&s_serialisedMutex);
    if (s_serialisedPrevious)
        s_serialisedPrevious(type, context, message);
}

namespace {

std::atomic<QtMessageHandler> s_besidePrevious { nullptr };

} // namespace

OtherThreadsBesideTestLog::OtherThreadsBesideTestLog()
{
    s_besidePrevious = qInstallMessageHandler(&OtherThreadsBesideTestLog::_handler);
}

OtherThreadsBesideTestLog::~OtherThreadsBesideTestLog()
{
    // The exchange runs before the installation, so a message arriving in between finds no former
    // handler and goes to the standard error.
    const QtMessageHandler replaced = qInstallMessageHandler(s_besidePrevious.exchange(nullptr));
    // Once the test run is over Qt Test has put back the handler it found, and its own logger is
    // gone: that handler stays.
    if (replaced != &OtherThreadsBesideTestLog::_handler)
        qInstallMessageHandler(replaced);
}

void OtherThreadsBesideTestLog::_handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread() || !s_besidePrevious.load()) {
        const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
        // One call writes text and newline together; stdio locks the stream per call, so lines of
        // two threads do not mix.
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return;
    }
    if (const QtMessageHandler previous = s_besidePrevious.load())
        previous(type, context, message);
}
