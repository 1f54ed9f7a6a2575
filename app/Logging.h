#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QThread>

namespace tessary::log {

// "Class::method" (or "function") taken from a compiler signature such as
// "void Shape<Model>::update(const QPointF&) [with Model = PenModel]".
QByteArray qualifiedName(const char* prettyFunction);

// Opens one line of the program's own log form:
// [ "time" ] [ thread ] [ LEVEL ] Class::method <message pieces>
inline QDebug line(QDebug stream, const char* level, const char* prettyFunction)
{
    stream << "[" << QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")) << "]"
           << "[" << QThread::currentThread() << "]"
           << "[" << level << "]" << qualifiedName(prettyFunction).constData();
    return stream;
}

} // namespace tessary::log

#define LOG_INFO tessary::log::line(qInfo(), "INFO", Q_FUNC_INFO)
#define LOG_WARN tessary::log::line(qWarning(), "WARN", Q_FUNC_INFO)
#define LOG_CRITICAL tessary::log::line(qCritical(), "CRITICAL", Q_FUNC_INFO)
