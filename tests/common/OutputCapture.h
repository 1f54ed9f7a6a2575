#pragma once

#include <QByteArray>
#include <QMutex>
#include <QRecursiveMutex>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

// Sends what the process writes to its standard output into a file while it lives; restore()
// puts the standard output back (once) and returns what was written meanwhile.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    QByteArray restore();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Records the messages of the Qt logging functions at or above a level while it lives, from any
// thread, and passes each on to the handler that was installed before it (the test log, or the
// program's own handler) unless told not to. One capture at a time.
class MessageCapture
{
public:
    enum class PassOn { Yes, No };

    explicit MessageCapture(QtMsgType lowest = QtWarningMsg, PassOn passOn = PassOn::Yes);
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages() const;
    // True when a recorded message holds the text.
    bool contains(const QString& text) const;
    void clear();

private:
    static void _handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMsgType m_lowest;
    PassOn m_passOn;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

// While it lives, the messages of every thread reach the handler installed before it one at a
// time. Qt Test's handler keeps its list of expected messages (QTest::ignoreMessage) without a
// lock, so tests whose worker threads log at the same moment install this one after the test
// log has started (in initTestCase).
class SerialisedMessages
{
public:
    SerialisedMessages();
    ~SerialisedMessages();
    SerialisedMessages(const SerialisedMessages&) = delete;
    SerialisedMessages& operator=(const SerialisedMessages&) = delete;

private:
    static void _handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

// While it lives, the messages of threads other than the application's go straight to the
// standard error, formatted as the program's handler would, and only the application thread's
// reach the handler installed before it (Qt Test's logger). That logger reads the name of the
// running test without a lock: a worker that logs just as one test ends and the next begins
// (a peer's executor stopping, for example) can find it half gone and crash the test. Install it
// after the test log has started (in initTestCase); a test that expects a message of a worker
// (QTest::ignoreMessage) cannot use it.
class OtherThreadsBesideTestLog
{
public:
    OtherThreadsBesideTestLog();
    ~OtherThreadsBesideTestLog();
    OtherThreadsBesideTestLog(const OtherThreadsBesideTestLog&) = delete;
    OtherThreadsBesideTestLog& operator=(const OtherThreadsBesideTestLog&) = delete;

private:
    static void _handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
};
