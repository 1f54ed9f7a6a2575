#include "rtc/UnavailableCallBridge.h"

#include "app/Logging.h"

void UnavailableCallBridge::createCall(bool caller)
{
    LOG_WARN << unavailableText() << (caller ? "(calling)" : "(answering)");
    // As a real bridge reports from its own thread: after the controller's step has ended.
    QMetaObject::invokeMethod(this, [this] { emit userFailed(unavailableText()); }, Qt::QueuedConnection);
}
