#include "network/networkstate/ObserverInterface.h"

namespace networkstate {

ObserverInterface::ObserverInterface(const QString& checkUrl, int period, const QString& checkUrl2, QObject* parent)
    : QObject(parent)
    , m_checkUrl(checkUrl, QUrl::TolerantMode)
    , m_checkUrl2(checkUrl2, QUrl::TolerantMode)
    , m_period(period)
{
}

} // namespace networkstate
