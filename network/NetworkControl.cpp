#include "network/NetworkControl.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "network/networkstate/Monitor.h"

NetworkControl::NetworkControl(const AppConfiguration& configuration, QObject* parent)
    : QObject(parent)
{
    const QString checkUrl = configuration.urlToCheckConnection();
    m_monitor = new networkstate::Monitor(checkUrl, configuration.checkConnectionPeriod(), checkUrl);
    connect(m_monitor, &networkstate::Monitor::internetChanged, this, &NetworkControl::internetChanged);
}

NetworkControl::~NetworkControl()
{
    disconnect(m_monitor, nullptr, this, nullptr);
    delete m_monitor;
}

void NetworkControl::internetChanged()
{
    m_isOnline = m_monitor->internet();
    LOG_INFO << m_isOnline;
    emit isOnlineChanged();
}
