#pragma once

#include "network/networkstate/ObserverInterface.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

class NetworkAccessManager;
class QNetworkReply;
class QSocketNotifier;

namespace networkstate {

// The machine's connectivity on Linux. When NetworkManager is on the system bus, its own view
// is followed: online from its global state, internet from its connectivity check (full access,
// over IPv4 or IPv6; with its check switched off, the globally connected state), the networks
// from the names of its active connections. Without it, the kernel's link and address changes
// (rtnetlink) give online and the networks, and a HEAD request on the check URLs, made every
// period and after each change, gives internet.
class Observer : public ObserverInterface
{
    Q_OBJECT

public:
    Observer(const QString& checkUrl, int period, const QString& checkUrl2, QObject* parent = nullptr);
    ~Observer() override;

    void start() override;

    // Which source the observer follows, once started.
    bool followsNetworkManager() const { return m_networkManager; }

private slots:
    void _onManagerPropertiesChanged(const QVariantMap& properties);
    void _onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    bool _startNetworkManager();
    void _readNetworkManager();
    void _startFallback();
    void _readInterfaces();
    void _openNetlink();
    void _onNetlink();
    void _check();
    void _checkUrl(const QUrl& url, bool last);
    void _report(bool internet);

    bool m_networkManager = false;
    // Fallback: the link watch, the HEAD requests and their timers.
    int m_netlink = -1;
    QSocketNotifier* m_netlinkNotifier = nullptr;
    NetworkAccessManager* m_manager = nullptr;
    QTimer m_periodTimer;
    QTimer m_changeTimer;
    QPointer<QNetworkReply> m_pending;
    bool m_online = false;
    QStringList m_networks;
};

} // namespace networkstate
