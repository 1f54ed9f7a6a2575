#include "network/networkstate/Monitor.h"

#include "app/Logging.h"
#include "network/networkstate/Observer.h"

namespace networkstate {

Monitor::Monitor(const QString& checkUrl, int period, const QString& checkUrl2, QObject* parent)
    : QObject(parent)
    , m_checkUrl(checkUrl)
    , m_period(period)
    , m_checkUrl2(checkUrl2)
{
    if (m_checkUrl.isEmpty() || m_period == 0 || m_checkUrl2.isEmpty()) {
        LOG_WARN << "We can't configure the network monitor.";
        return;
    }
    m_observer = new Observer(m_checkUrl, m_period, m_checkUrl2, this);
    connect(m_observer, &ObserverInterface::inetConnectionChanged, this, &Monitor::onInternetStateChanged);
    connect(m_observer, &ObserverInterface::apConnected, this, &Monitor::onAccessPointStateChanged);
    connect(m_observer, &ObserverInterface::onlineStateChanged, this, &Monitor::onOnlineStateChanged);
    connect(m_observer, &ObserverInterface::networksChanged, this, &Monitor::onNetworksChanged);
    m_observer->start();
}

Monitor::~Monitor()
{
    if (m_observer) {
        disconnect(m_observer, nullptr, this, nullptr);
        delete m_observer;
    }
}

void Monitor::onOnlineStateChanged(bool onlineState)
{
    if (m_online == onlineState)
        return;
    m_online = onlineState;
    emit onlineChanged();
}

void Monitor::onInternetStateChanged(bool internetState)
{
    if (m_internet == internetState)
        return;
    m_internet = internetState;
    emit internetChanged();
}

void Monitor::onAccessPointStateChanged(bool accessPointState)
{
    if (m_accessPoint == accessPointState)
        return;
    m_accessPoint = accessPointState;
    emit accessPointChanged();
}

void Monitor::onNetworksChanged(const QStringList& networks)
{
    m_networks = networks;
    emit networksChanged();
}

} // namespace networkstate
