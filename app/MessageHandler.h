#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace tessary::log {

// Full path of this run's log file: "<data folder>/Tessary Workspace<yyyyMMddhhmmss>.log".
QString buildLogPath(const QString& dataFolder, const QDateTime& startTime);

// The process-wide log path; empty until start-up sets it.
QString logPath();
void setLogPath(const QString& path);

// The one message handler of the process (installed with qInstallMessageHandler).
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
void installMessageHandler();

// Writes text to the standard output at once and whole, between the handler's own messages; it
// never reaches the log file.
void writeOutput(const QByteArray& text);

// True when the handler discards a message with this text.
bool isDroppedMessage(const QString& message);

// The longest line the handler writes, in UTF-8 bytes, its end not counted. A longer message is
// cut where a character ends and says how many bytes went.
constexpr int kMaxLineBytes = 16 * 1024;
QByteArray cappedLine(const QString& message);

// A text from outside (another hub's name) as a log line takes it: its first maxLength
// characters and, when it was longer, how long it was. A peer decides how long its texts are;
// the log does not.
QString peerText(const QString& text, int maxLength);

} // namespace tessary::log
