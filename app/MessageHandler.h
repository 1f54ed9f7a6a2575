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

} // namespace tessary::log
