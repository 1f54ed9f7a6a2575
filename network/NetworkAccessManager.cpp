#include "network/NetworkAccessManager.h"

#include "app/Logging.h"
#include "network/UrlText.h"

#include <QAuthenticator>
#include <QDir>
#include <QHostAddress>
#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkConfigurationManager>
#include <QNetworkCookieJar>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QNetworkSession>
#include <QPointer>
#include <QSslError>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// The pool (process-wide: see registry()); its destruction (or the application's, whichever comes first) tears every wrapper down.
struct Registry
{
    QMap<QObject*, NetworkAccessManager*> entries;
    ~Registry() { NetworkAccessManager::releaseAll(); }
};

Registry& theRegistry()
{
    static Registry registry;
    return registry;
}

void releaseAllAtApplicationExit()
{
    NetworkAccessManager::releaseAll();
}

} // namespace

QMap<QObject*, NetworkAccessManager*>& NetworkAccessManager::registry()
{
    return theRegistry().entries;
}

NetworkAccessManager* NetworkAccessManager::acquire(QObject* owner)
{
    auto& pool = registry();
    auto found = pool.find(owner);
    if (found != pool.end())
        return found.value();
    // Replies still running when the application goes are aborted while it still exists.
    static bool routineAdded = false;
    if (!routineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(releaseAllAtApplicationExit);
        routineAdded = true;
    }
    auto* manager = new NetworkAccessManager();
    pool.insert(owner, manager);
    return manager;
}

void NetworkAccessManager::release(QObject* owner)
{
    auto& pool = registry();
    auto found = pool.find(owner);
    if (found == pool.end())
        return;
    NetworkAccessManager* manager = found.value();
    pool.erase(found);
    delete manager;
}

void NetworkAccessManager::clearAllAccessCaches()
{
    for (NetworkAccessManager* manager : qAsConst(registry())) {
        if (!manager->m_qNetworkAccessManager)
            continue;
        if (manager->m_pendingReplies.isEmpty())
            manager->m_qNetworkAccessManager->clearAccessCache();
        else
            manager->m_clearCacheWhenIdle = true;
    }
}

NetworkAccessManager::ProxyTrust& NetworkAccessManager::proxyTrust()
{
    static ProxyTrust trust;
    return trust;
}

void NetworkAccessManager::setProxyTrust(const ProxyTrust& trust)
{
    proxyTrust() = trust;
}

bool NetworkAccessManager::sameProxy(const QNetworkProxy& a, const QNetworkProxy& b)
{
    return a.type() == b.type() && a.hostName().compare(b.hostName(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

bool NetworkAccessManager::isTrustedProxy(const QNetworkProxy& proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::Socks5Proxy:
    case QNetworkProxy::HttpCachingProxy:
        break;
    default:
        // A server reached without a proxy that answers 407 is a web server, not a proxy.
        return false;
    }
    const ProxyTrust& trust = proxyTrust();
    if (trust)
        return trust(proxy);
    return sameProxy(proxy, QNetworkProxy::applicationProxy());
}

void NetworkAccessManager::resetAllAuthentication()
{
    for (NetworkAccessManager* manager : qAsConst(registry()))
        manager->m_credentialsSupplied = false;
}

void NetworkAccessManager::releaseAll()
{
    auto& pool = registry();
    const auto managers = pool.values();
    pool.clear();
    for (NetworkAccessManager* manager : managers) {
        manager->abortRunningReplies();
        delete manager;
    }
}

NetworkAccessManager::NetworkAccessManager()
    : m_qNetworkAccessManager(new QNetworkAccessManager())
{
    qRegisterMetaType<QNetworkReply*>();
    m_qNetworkAccessManager->clearAccessCache();
    _makeConnections();
}

NetworkAccessManager::~NetworkAccessManager()
{
    _unmakeConnections();
    m_callbacks.clear();
    for (const QPointer<QTimer>& timer : qAsConst(m_replyTimers)) {
        if (timer && timer->isActive()) {
            timer->stop();
            timer->deleteLater();
        }
    }
    m_replyTimers.clear();
    for (QNetworkReply* reply : qAsConst(m_pendingReplies))
        reply->deleteLater();
    m_pendingReplies.clear();
    if (m_qNetworkAccessManager)
        m_qNetworkAccessManager->deleteLater();
}

bool NetworkAccessManager::_checkManager() const
{
    if (m_qNetworkAccessManager)
        return true;
    LOG_WARN << "m_qNetworkAccessManager is NULL";
    return false;
}

QNetworkReply* NetworkAccessManager::_issue(int timeoutMs, const std::function<QNetworkReply*()>& request)
{
    if (!_checkManager())
        return nullptr;
    ensureNetworkAccessible();
    QNetworkReply* reply = request();
    watchReply(reply, timeoutMs);
    return reply;
}

QNetworkReply* NetworkAccessManager::get(const QNetworkRequest& request, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->get(request); });
}

void NetworkAccessManager::connectToHostEncrypted(const QString& host, quint16 port, const QSslConfiguration& configuration)
{
    if (!_checkManager())
        return;
    ensureNetworkAccessible();
    m_qNetworkAccessManager->connectToHostEncrypted(host, port, configuration);
}

QNetworkReply* NetworkAccessManager::head(const QNetworkRequest& request, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->head(request); });
}

QNetworkReply* NetworkAccessManager::post(const QNetworkRequest& request, const QByteArray& body, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->post(request, body); });
}

QNetworkReply* NetworkAccessManager::post(const QNetworkRequest& request, QHttpMultiPart* parts, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->post(request, parts); });
}

QNetworkReply* NetworkAccessManager::post(const QNetworkRequest& request, QIODevice* body, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->post(request, body); });
}

QNetworkReply* NetworkAccessManager::put(const QNetworkRequest& request, const QByteArray& body, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->put(request, body); });
}

QNetworkReply* NetworkAccessManager::put(const QNetworkRequest& request, QHttpMultiPart* parts, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->put(request, parts); });
}

QNetworkReply* NetworkAccessManager::put(const QNetworkRequest& request, QIODevice* body, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->put(request, body); });
}

QNetworkReply* NetworkAccessManager::deleteResource(const QNetworkRequest& request, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->deleteResource(request); });
}

QNetworkReply* NetworkAccessManager::deleteResource(const QNetworkRequest& request, const QByteArray& body, int timeoutMs)
{
    return _issue(timeoutMs, [&]() { return m_qNetworkAccessManager->sendCustomRequest(request, QByteArrayLiteral("DELETE"), body); });
}

void NetworkAccessManager::registerCallback(const QString& urlText, const ReplyCallback& callback)
{
    m_callbacks.insert(urlText, callback);
}

void NetworkAccessManager::setProxyAuthenticationCallback(const ProxyAuthenticationCallback& callback)
{
    m_proxyAuthenticationCallback = callback;
}

void NetworkAccessManager::setProxyCredentialsSource(const ProxyCredentialsSource& source)
{
    m_proxyCredentials = source;
}

QNetworkCookieJar* NetworkAccessManager::cookieJar() const
{
    return m_qNetworkAccessManager ? m_qNetworkAccessManager->cookieJar() : nullptr;
}

void NetworkAccessManager::setCookieJar(QNetworkCookieJar* jar)
{
    if (m_qNetworkAccessManager)
        m_qNetworkAccessManager->setCookieJar(jar);
}

// The bearer layer can report the network as not accessible while an interface is up; requests
// would then fail at once. The manager is told the network is there when some active
// configuration is served by an interface of another name (a real interface behind it).
void NetworkAccessManager::ensureNetworkAccessible()
{
    if (!m_qNetworkAccessManager)
        return;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (m_qNetworkAccessManager->networkAccessible() == QNetworkAccessManager::Accessible)
        return;
    QNetworkConfigurationManager configurationManager;
    const auto configurations = configurationManager.allConfigurations(QNetworkConfiguration::Active);
    for (const QNetworkConfiguration& configuration : configurations) {
        QNetworkSession session(configuration);
        if (session.interface().name() != configuration.name()) {
            m_qNetworkAccessManager->setNetworkAccessible(QNetworkAccessManager::Accessible);
            break;
        }
    }
    QT_WARNING_POP
}

void NetworkAccessManager::watchReply(QNetworkReply* reply, int timeoutMs)
{
    if (!reply)
        return;
    m_pendingReplies.append(reply);
    connect(reply, &QObject::destroyed, this, [this, reply]() { _forget(reply); });
    if (timeoutMs <= 0)
        return;
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setInterval(timeoutMs);
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    QPointer<QNetworkReply> watched(reply);
    connect(
        timer, &QTimer::timeout, timer,
        [watched]() {
            if (watched && !watched->isFinished())
                watched->abort();
        },
        Qt::DirectConnection);
    timer->start();
    m_replyTimers.insert(reply, timer);
}

void NetworkAccessManager::_forget(QNetworkReply* reply)
{
    m_pendingReplies.removeAll(reply);
    const QPointer<QTimer> timer = m_replyTimers.take(reply);
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
}

void NetworkAccessManager::abortRunningReplies()
{
    // Aborting finishes a reply at once, which changes the list.
    const QVector<QNetworkReply*> replies = m_pendingReplies;
    for (QNetworkReply* reply : qAsConst(replies)) {
        if (reply->isRunning() && !reply->isFinished())
            reply->abort();
    }
}

int NetworkAccessManager::pendingReplyCount() const
{
    return m_pendingReplies.size();
}

bool NetworkAccessManager::hasTimer(QNetworkReply* reply) const
{
    return m_replyTimers.contains(reply);
}

bool NetworkAccessManager::credentialsSupplied() const
{
    return m_credentialsSupplied;
}

void NetworkAccessManager::_makeConnections()
{
    if (!_checkManager())
        return;
    connect(m_qNetworkAccessManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &NetworkAccessManager::onProxyAuthenticationRequired);
    connect(m_qNetworkAccessManager, &QNetworkAccessManager::finished, this, &NetworkAccessManager::onFinished);
    connect(m_qNetworkAccessManager, &QNetworkAccessManager::sslErrors, this, &NetworkAccessManager::onSslErrors);
    connect(m_qNetworkAccessManager, &QNetworkAccessManager::encrypted, this, &NetworkAccessManager::onEncrypted);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    connect(m_qNetworkAccessManager, &QNetworkAccessManager::networkAccessibleChanged, this,
            &NetworkAccessManager::onNetworkAccessibleChanged);
    QT_WARNING_POP
}

void NetworkAccessManager::_unmakeConnections()
{
    if (!_checkManager())
        return;
    disconnect(m_qNetworkAccessManager, nullptr, this, nullptr);
}

void NetworkAccessManager::onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    if (!authenticator) {
        LOG_WARN << "QAuthenticator is NULL";
        return;
    }
    // The credentials open the configured proxy: they go to no other server that asks.
    if (!isTrustedProxy(proxy)) {
        LOG_WARN << "Proxy credentials withheld from" << proxy.hostName() << proxy.port()
                 << ": it is not the proxy the hub is configured with";
        if (m_proxyAuthenticationCallback)
            m_proxyAuthenticationCallback(m_credentialsSupplied);
        return;
    }
    const ProxyCredentials credentials = m_proxyCredentials ? m_proxyCredentials() : ProxyCredentials();
    if (credentials.user.isEmpty() || credentials.password.isEmpty()) {
        LOG_WARN << "Proxy authentication info is not set up.";
        if (m_proxyAuthenticationCallback)
            m_proxyAuthenticationCallback(m_credentialsSupplied);
        return;
    }
    if (m_credentialsSupplied) {
        // Answering again with the same credentials would only be rejected again.
        LOG_WARN << "Incorrect user or password.";
        if (m_proxyAuthenticationCallback)
            m_proxyAuthenticationCallback(true);
        return;
    }
    authenticator->setUser(credentials.user);
    authenticator->setPassword(credentials.password);
    m_credentialsSupplied = true;
}

bool NetworkAccessManager::_isConnectionError(QNetworkReply::NetworkError error)
{
    // Network layer (1-99) and proxy (101-199) errors; content, protocol and server errors are answers.
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError)
           || (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError);
}

void NetworkAccessManager::onFinished(QNetworkReply* reply)
{
    if (!reply) {
        LOG_WARN << "QNetworkReply is NULL";
        return;
    }
    m_pendingReplies.removeAll(reply);
    const bool othersRunning = !m_pendingReplies.isEmpty();
    auto timer = m_replyTimers.find(reply);
    if (timer != m_replyTimers.end()) {
        // A timer that has fired has already deleted itself.
        if (timer.value() && timer.value()->isActive()) {
            timer.value()->stop();
            timer.value()->deleteLater();
        }
        m_replyTimers.erase(timer);
    }
    if (reply->error() != QNetworkReply::NoError) {
        // Qt's error texts name the URL; its query may hold a signature and stays out of the log.
        LOG_WARN << reply->error() << ":" << withoutQueries(reply->errorString(), reply->url());
        // A failed connection may linger in the cache; a cancelled one says nothing about it, and
        // an answer of the server (404, 500 ...) came over a connection that works.
        if (reply->error() != QNetworkReply::OperationCanceledError && _isConnectionError(reply->error()))
            m_clearCacheWhenIdle = true;
    }
    // Clearing the cache under a running request can leave that request without an answer, so
    // it waits until none is running.
    if (m_clearCacheWhenIdle && !othersRunning && m_qNetworkAccessManager) {
        m_clearCacheWhenIdle = false;
        m_qNetworkAccessManager->clearAccessCache();
    }
    const QString urlText = reply->url().toString();
    // A copy: the callback may register another one under the same text.
    const ReplyCallback callback = m_callbacks.value(urlText);
    if (callback) {
        callback(reply);
        return;
    }
    emit finished(reply);
    reply->deleteLater();
}

void NetworkAccessManager::onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    if (!reply) {
        LOG_WARN << "QNetworkReply is NULL";
        return;
    }
    // Never ignored: the reply fails.
    for (const QSslError& error : errors)
        LOG_WARN << "error" << error.errorString();
}

// Qt's HTTP layer writes a request's headers and its body apart, the body once it has crossed
// from this thread to the HTTP thread. With Nagle's algorithm the body then waits until the peer
// acknowledges the headers, and a peer that delays its acknowledgements does so some 40 ms
// later: every POST and PUT would pay that. Qt has no option for the sockets of its HTTP
// connections, so a new connection gets TCP_NODELAY here, while its HTTP thread waits for this
// signal to be handled, before its first request goes out.
void NetworkAccessManager::onEncrypted(QNetworkReply* reply)
{
    if (reply)
        _sendWithoutDelay(reply->url());
}

void NetworkAccessManager::_sendWithoutDelay(const QUrl& url)
{
#ifdef Q_OS_LINUX
    const int port = url.port(url.scheme() == QLatin1String("http") ? 80 : 443);
    const QHostAddress host(url.host());
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : descriptors) {
        const int descriptor = name.toInt();
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
            continue;
        sockaddr_storage peer {};
        socklen_t peerLength = sizeof peer;
        if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0
            || (peer.ss_family != AF_INET && peer.ss_family != AF_INET6))
            continue;
        const QHostAddress peerAddress(reinterpret_cast<const sockaddr*>(&peer));
        const int peerPort = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port)
                                                       : ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
        // A host given by name matches on the port alone: low delay harms no other connection.
        if (peerPort != port || (!host.isNull() && !peerAddress.isEqual(host, QHostAddress::ConvertV4MappedToIPv4)))
            continue;
        int on = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
#else
    Q_UNUSED(url)
#endif
}

void NetworkAccessManager::onNetworkAccessibleChanged(NetworkAccessibility accessible)
{
    emit networkAccessibleChanged(accessible);
}
