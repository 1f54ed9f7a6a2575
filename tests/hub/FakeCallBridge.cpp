/*
 * Turns the operations asked of a call bridge into text, kept in a list and sent out as a signal,
 * and plays back bridge events when told to. The overridden operations pass through _record, while
 * events pass through report, which leaves them to the event loop, so createCall returns before
 * its automatic connection is announced.
 */
#include "tests/hub/FakeCallBridge.h"

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void FakeCallBridge::_record(const QString& text)
{
    m_operations.append(text);
    emit operation(text);
}

void FakeCallBridge::createCall(bool caller)
{
    _record(QStringLiteral("createCall(%1)").arg(yesNo(caller)));
    if (m_autoConnect)
        report(QStringLiteral("userConnected"));
}

void FakeCallBridge::enableCamera(bool enable, bool remote)
{
    _record(QStringLiteral("enableCamera(%1,%2)").arg(yesNo(enable), yesNo(remote)));
}

void FakeCallBridge::enableMic(bool enable, bool remote)
{
    _record(QStringLiteral("enableMic(%1,%2)").arg(yesNo(enable), yesNo(remote)));
}

void FakeCallBridge::toogleCamera()
{
    m_camera = !m_camera;
    _record(QStringLiteral("toogleCamera"));
}

void FakeCallBridge::report(const QString& event, const QString& message)
{
    // Being queued on this object, an event still pending when the bridge is destroyed is dropped.
    // A name outside the six emits nothing.
    QMetaObject::invokeMethod(
        this,
        [this, event, message] {
            if (event == QLatin1String("userInitialized"))
                emit userInitialized();
            else if (event == QLatin1String("userConnected"))
                emit userConnected();
            else if (event == QLatin1String("userDisconnected"))
                emit userDisconnected();
            else if (event == QLatin1String("userClosed"))
                emit userClosed(message);
            else if (event == QLatin1String("userFailed"))
                emit userFailed(message);
            else if (event == QLatin1String("userError"))
                emit userError(message);
        },
        Qt::QueuedConnection);
}
