#include "network/networkstate/Observer.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace networkstate {

namespace {

const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString nmInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// NetworkManager's NMState and NMConnectivityState values.
constexpr uint nmStateConnectedLocal = 50;
constexpr uint nmStateConnectedGlobal = 70;
constexpr uint nmConnectivityUnknown = 0;
constexpr uint nmConnectivityFull = 4;

// D-Bus calls to NetworkManager answer at once; a bus that hangs must not hold the interface.
constexpr int busTimeoutMs = 2000;

// The properties of an object, or nothing when they cannot be read.
QVariantMap allProperties(const QString& path, const QString& interfaceName)
{
    QDBusMessage call = QDBusMessage::createMethodCall(nmService, path, propertiesInterface, QStringLiteral("GetAll"));
    call << interfaceName;
    const QDBusMessage answer = QDBusConnection::systemBus().call(call, QDBus::Block, busTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(answer.arguments().first());
}

QList<QDBusObjectPath> objectPaths(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

} // namespace

Observer::Observer(const QString& checkUrl, int period, const QString& checkUrl2, QObject* parent)
    : ObserverInterface(checkUrl, period, checkUrl2, parent)
{
}

Observer::~Observer()
{
    if (m_pending)
        m_pending->abort();
    if (m_manager)
        NetworkAccessManager::release(this);
#ifdef Q_OS_LINUX
    if (m_netlink >= 0)
        ::close(m_netlink);
#endif
}

void Observer::start()
{
    if (_startNetworkManager())
        return;
    _startFallback();
}

// ---------------------------------------------------------------- NetworkManager

bool Observer::_startNetworkManager()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(nmService);
    if (!registered.isValid() || !registered.value())
        return false;
    m_networkManager = true;
    LOG_INFO << "Connectivity from NetworkManager";
    // Older releases announce changes on their own interface, newer ones through the standard one.
    bus.connect(nmService, nmPath, nmInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(_onManagerPropertiesChanged(QVariantMap)));
    bus.connect(nmService, nmPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(_onPropertiesChanged(QString, QVariantMap, QStringList)));
    _readNetworkManager();
    return true;
}

void Observer::_onManagerPropertiesChanged(const QVariantMap&)
{
    _readNetworkManager();
}

void Observer::_onPropertiesChanged(const QString& interfaceName, const QVariantMap&, const QStringList&)
{
    if (interfaceName == nmInterface)
        _readNetworkManager();
}

void Observer::_readNetworkManager()
{
    const QVariantMap manager = allProperties(nmPath, nmInterface);
    if (manager.isEmpty()) {
        LOG_WARN << "NetworkManager's state cannot be read";
        return;
    }
    const uint state = manager.value(QStringLiteral("State")).toUInt();
    const uint connectivity = manager.value(QStringLiteral("Connectivity")).toUInt();
    const bool online = state >= nmStateConnectedLocal;
    // Full access over IPv4 or IPv6 alike; without the manager's own check, its global state.
    const bool internet = connectivity == nmConnectivityFull
                          || (connectivity == nmConnectivityUnknown && state == nmStateConnectedGlobal);
    QStringList networks;
    const auto active = objectPaths(manager.value(QStringLiteral("ActiveConnections")));
    for (const QDBusObjectPath& path : active) {
        const QString name = allProperties(path.path(), nmActiveInterface).value(QStringLiteral("Id")).toString();
        if (!name.isEmpty())
            networks.append(name);
    }
    emit inetConnectionChanged(internet);
    emit onlineStateChanged(online);
    emit networksChanged(networks);
}

// ---------------------------------------------------------------- without NetworkManager

void Observer::_startFallback()
{
    LOG_INFO << "Connectivity from the network interfaces and" << checkUrl().host();
    m_manager = NetworkAccessManager::acquire(this);
    m_periodTimer.setInterval(qMax(period(), 100));
    connect(&m_periodTimer, &QTimer::timeout, this, &Observer::_check);
    m_periodTimer.start();
    // Several changes come together when a link goes up; one check follows them.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(500);
    connect(&m_changeTimer, &QTimer::timeout, this, [this]() {
        _readInterfaces();
        _check();
    });
    _openNetlink();
    _readInterfaces();
    emit onlineStateChanged(m_online);
    emit networksChanged(m_networks);
    _check();
}

void Observer::_readInterfaces()
{
    bool online = false;
    QStringList networks;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        if (interface.addressEntries().isEmpty())
            continue;
        online = true;
        networks.append(interface.humanReadableName());
    }
    const bool changed = online != m_online || networks != m_networks;
    m_online = online;
    m_networks = networks;
    if (changed) {
        emit onlineStateChanged(m_online);
        emit networksChanged(m_networks);
    }
}

void Observer::_openNetlink()
{
#ifdef Q_OS_LINUX
    m_netlink = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_netlink < 0) {
        LOG_WARN << "No link changes: a route socket cannot be opened";
        return;
    }
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(m_netlink, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        LOG_WARN << "No link changes: the route socket cannot join its groups";
        ::close(m_netlink);
        m_netlink = -1;
        return;
    }
    m_netlinkNotifier = new QSocketNotifier(m_netlink, QSocketNotifier::Read, this);
    connect(m_netlinkNotifier, &QSocketNotifier::activated, this, &Observer::_onNetlink);
#endif
}

void Observer::_onNetlink()
{
#ifdef Q_OS_LINUX
    // What changed is read again from the interfaces; the messages only say when.
    char buffer[8192];
    while (::recv(m_netlink, buffer, sizeof buffer, 0) > 0) {
    }
    m_changeTimer.start();
#endif
}

void Observer::_check()
{
    if (m_pending)
        return;
    _checkUrl(checkUrl(), checkUrl2() == checkUrl());
}

// Any answer of the check server without an error is internet access; a failure of the first
// URL tries the second.
void Observer::_checkUrl(const QUrl& url, bool last)
{
    const int timeout = qBound(1000, period(), 15000);
    QNetworkReply* reply = m_manager->head(QNetworkRequest(url), timeout);
    if (!reply) {
        _report(false);
        return;
    }
    m_pending = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, last]() {
        m_pending = nullptr;
        if (reply->error() == QNetworkReply::NoError)
            _report(true);
        else if (!last)
            _checkUrl(checkUrl2(), true);
        else
            _report(false);
    });
}

void Observer::_report(bool internet)
{
    emit inetConnectionChanged(internet);
    emit onlineStateChanged(m_online);
}

} // namespace networkstate
