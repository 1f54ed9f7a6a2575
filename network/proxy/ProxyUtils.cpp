#include "network/proxy/ProxyUtils.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/UrlText.h"
#include "network/proxy/PACNetworkProxyFactory.h"
#include "network/proxy/ProxyAutoConfigParser.h"
#include "network/proxy/ProxyHelper.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QString schemeOf(ProxyUtils::ProxyType type)
{
    return type == ProxyUtils::Socks5 ? QStringLiteral("socks5") : QStringLiteral("http");
}

// "proxy/port": a number from 1 to 65535, or nothing usable.
quint16 portOf(const QString& text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? quint16(port) : 0;
}

// "proxy/ip" as a host name: a bare name or address, or a URL with the type's scheme.
QString hostOf(const QString& text, const QString& scheme)
{
    QUrl url(text, QUrl::TolerantMode);
    if (url.isValid() && url.host().isEmpty() && url.scheme().isEmpty())
        url = QUrl(scheme + QStringLiteral("://") + text, QUrl::TolerantMode);
    if (url.scheme() != scheme)
        return QString();
    return url.host(QUrl::FullyDecoded);
}

bool sameEndpoint(const QNetworkProxy& a, const QNetworkProxy& b)
{
    return a.hostName().compare(b.hostName(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

} // namespace

ProxyUtils::ProxyUtils(const AppConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_pacEvaluationTimeoutMs(ProxyAutoConfigParser::defaultEvaluationTimeoutMs)
{
}

ProxyUtils::~ProxyUtils()
{
    NetworkAccessManager::release(this);
}

QString ProxyUtils::incompleteParametersText()
{
    return QStringLiteral("Incomplete proxy parameters. Host and port are required.");
}

QString ProxyUtils::invalidPacFileText()
{
    return QStringLiteral("Invalid Proxy Auto-Configuration file.");
}

QString ProxyUtils::unreachablePacFileText()
{
    return QStringLiteral("The Proxy Auto-Configuration file cannot be reached.");
}

ProxyUtils::ProxyType ProxyUtils::configuredProxyType(const AppConfiguration& configuration)
{
    return ProxyHelper::getProxyType(configuration.proxyType());
}

QString ProxyUtils::proxyUser(const AppConfiguration& configuration)
{
    return configuration.proxyUser();
}

QString ProxyUtils::proxyPassword(const AppConfiguration& configuration)
{
    return configuration.proxyPassword();
}

bool ProxyUtils::usingProxy() const
{
    return QNetworkProxy::applicationProxy().type() != QNetworkProxy::NoProxy;
}

NetworkAccessManager* ProxyUtils::prepareConnectionCheck()
{
    NetworkAccessManager* manager = NetworkAccessManager::acquire(this);
    const AppConfiguration* configuration = &m_configuration;
    manager->setProxyCredentialsSource(
        [configuration]() { return ProxyCredentials { configuration->proxyUser(), configuration->proxyPassword() }; });
    manager->setProxyAuthenticationCallback([this](bool alreadySupplied) { _onAuthentication(alreadySupplied); });
    return manager;
}

ProxyUtils::Result ProxyUtils::applyProxySettings(bool checkInternet)
{
    Q_UNUSED(checkInternet)
    NetworkAccessManager* manager = prepareConnectionCheck();
    NetworkAccessManager::clearAllAccessCaches();

    ProxyType type = configuredProxyType(m_configuration);
    Result result = Ok;
    bool keepStoredType = false;
    QString error;
    switch (type) {
    case HttpProxy:
    case Socks5:
        result = _applyManual(type);
        break;
    case SystemProxy:
        type = _applySystem();
        break;
    case ProxyAutoConfiguration:
        switch (_applyPac()) {
        case PacOutcome::Valid:
            break;
        case PacOutcome::Invalid:
            result = InvalidPacFile;
            break;
        case PacOutcome::Unreachable:
            // The server of the script is down for now: the hub goes direct meanwhile and keeps
            // its configuration for the next application.
            result = InvalidPacFile;
            keepStoredType = true;
            break;
        }
        break;
    default:
        _installNoProxy();
        emit configuredTypeChanged(NoProxy);
        break;
    }

    if (result == IncompleteParameters)
        error = incompleteParametersText();
    else if (result == InvalidPacFile)
        error = keepStoredType ? unreachablePacFileText() : invalidPacFileText();

    if (result != Ok) {
        _installNoProxy();
        if (!keepStoredType)
            emit configuredTypeChanged(NoProxy);
    }

    m_authenticationReported = false;
    NetworkAccessManager::resetAllAuthentication();

    if (result != Ok || type == NoProxy || type == ProxyAutoConfiguration)
        emit proxyConfigured(error);
    else
        _checkConnection(manager);
    return result;
}

ProxyUtils::Result ProxyUtils::_applyManual(ProxyType type)
{
    const QString host = hostOf(m_configuration.proxyIp(), schemeOf(type));
    const quint16 port = portOf(m_configuration.proxyPort());
    if (host.isEmpty() || port == 0) {
        LOG_WARN << "Proxy enabled but data incomplete";
        return IncompleteParameters;
    }
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    // The credentials are not put into the proxy: given there, Qt sends them before it is asked
    // and a refusal is never reported; they are given when the proxy asks (NetworkAccessManager).
    const QNetworkProxy proxy(type == Socks5 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, host, port);
    QNetworkProxy::setApplicationProxy(proxy);
    NetworkAccessManager::setProxyTrust([proxy](const QNetworkProxy& asking) { return NetworkAccessManager::sameProxy(asking, proxy); });
    emit configuredTypeChanged(type);
    return Ok;
}

ProxyUtils::ProxyType ProxyUtils::_applySystem()
{
    const QString checkUrl = m_configuration.urlToCheckConnection();
    auto* factory = new SystemProxyFactory(checkUrl);
    const QList<QNetworkProxy> trusted = factory->configuredProxies();
    // Qt owns the factory from here and deletes the one it replaces.
    QNetworkProxyFactory::setApplicationProxyFactory(factory);
    NetworkAccessManager::setProxyTrust([trusted](const QNetworkProxy& asking) {
        for (const QNetworkProxy& proxy : trusted)
            if (sameEndpoint(asking, proxy))
                return true;
        return false;
    });
    const QList<QNetworkProxy> forCheck = factory->queryProxy(QNetworkProxyQuery(QUrl(checkUrl)));
    if (!forCheck.isEmpty() && forCheck.first().type() == QNetworkProxy::NoProxy)
        return NoProxy;
    return SystemProxy;
}

ProxyUtils::PacOutcome ProxyUtils::_applyPac()
{
    auto* factory = new PACNetworkProxyFactory(m_configuration.urlToCheckConnection());
    factory->setEvaluationTimeout(m_pacEvaluationTimeoutMs);
    QEventLoop loop;
    connect(factory, &PACNetworkProxyFactory::ready, &loop, &QEventLoop::quit);
    factory->setPacFileUrl(m_configuration.proxyPac());
    // Both the fetch and the evaluation have time-outs, so ready always comes.
    loop.exec();
    if (factory->isInvalid()) {
        LOG_WARN << "Invalid PAC file";
        const bool unreachable = factory->isUnreachable();
        delete factory;
        return unreachable ? PacOutcome::Unreachable : PacOutcome::Invalid;
    }
    QNetworkProxyFactory::setApplicationProxyFactory(factory);
    // The script chooses the proxies; only the one the settings name gets the credentials.
    const quint16 port = portOf(m_configuration.proxyPort());
    QString host = hostOf(m_configuration.proxyIp(), QStringLiteral("http"));
    if (host.isEmpty())
        host = hostOf(m_configuration.proxyIp(), QStringLiteral("socks5"));
    const QNetworkProxy named(QNetworkProxy::HttpProxy, host, port);
    NetworkAccessManager::setProxyTrust(
        [named](const QNetworkProxy& asking) { return !named.hostName().isEmpty() && named.port() != 0 && sameEndpoint(asking, named); });
    return PacOutcome::Valid;
}

void ProxyUtils::_installNoProxy()
{
    // Also removes any factory.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    NetworkAccessManager::setProxyTrust([](const QNetworkProxy&) { return false; });
}

// The outcome belongs to this check's own reply, whatever other replies of the same URL do.
void ProxyUtils::_checkConnection(NetworkAccessManager* manager)
{
    const QUrl url(m_configuration.urlToCheckConnection());
    QNetworkReply* reply = manager->head(QNetworkRequest(url), connectionCheckTimeoutMs);
    if (!reply) {
        emit proxyConfigured(QStringLiteral("The connection cannot be checked"));
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager]() {
        // Some proxies refuse credentials they were given with 401 instead of asking again with
        // 407 (tinyproxy does); after this check gave them, that is the same refusal.
        if (reply->error() == QNetworkReply::AuthenticationRequiredError && manager->credentialsSupplied())
            _onAuthentication(true);
        const QString error
            = reply->error() == QNetworkReply::NoError ? QString() : withoutQueries(reply->errorString(), reply->url());
        emit proxyConfigured(error);
    });
}

void ProxyUtils::_onAuthentication(bool alreadySupplied)
{
    if (m_authenticationReported)
        return;
    m_authenticationReported = true;
    if (alreadySupplied)
        emit authenticationIncorrect();
    else
        emit authenticationRequired();
}

// ---------------------------------------------------------------- the system's proxies

ProxyUtils::SystemProxyFactory::SystemProxyFactory(const QString& connectionCheckUrl)
    : m_connectionCheckUrl(connectionCheckUrl)
{
}

QString ProxyUtils::SystemProxyFactory::_environment(const char* name)
{
    QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        value = qEnvironmentVariable(QByteArray(name).toUpper().constData());
    return value.trimmed();
}

QNetworkProxy ProxyUtils::SystemProxyFactory::proxyFromText(const QString& text)
{
    QUrl url(text, QUrl::TolerantMode);
    if (url.host().isEmpty())
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (url.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h"))
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, url.host(QUrl::FullyDecoded), quint16(url.port(1080)));
    if (scheme == QLatin1String("http") || scheme.isEmpty())
        return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(QUrl::FullyDecoded), quint16(url.port(8080)));
    LOG_WARN << "Proxy of the environment with an unknown scheme ignored:" << scheme;
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

bool ProxyUtils::SystemProxyFactory::excluded(const QString& host, const QString& noProxy)
{
    const QString name = host.toLower();
    const QStringList entries = noProxy.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString entry : entries) {
        entry = entry.trimmed().toLower();
        if (entry.isEmpty())
            continue;
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (name == entry || name.endsWith(QLatin1Char('.') + entry))
            return true;
        const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
        const QHostAddress address(name);
        if (!address.isNull() && entry.contains(QLatin1Char('/')) && address.isInSubnet(subnet))
            return true;
    }
    return false;
}

QList<QNetworkProxy> ProxyUtils::SystemProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    QNetworkProxyQuery copy(query);
    const QString text = query.url().toString();
    if (text.isEmpty() || text.startsWith(QLatin1String("//xmpp")))
        copy.setUrl(QUrl(m_connectionCheckUrl));

    const QUrl url = copy.url();
    const bool secure = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("wss");
    const QString fromEnvironment = _environment(secure ? "https_proxy" : "http_proxy");
    if (!fromEnvironment.isEmpty()) {
        if (excluded(url.host(), _environment("no_proxy")))
            return { QNetworkProxy(QNetworkProxy::NoProxy) };
        return { proxyFromText(fromEnvironment) };
    }
    QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(copy);
    if (proxies.isEmpty())
        proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
    return proxies;
}

QList<QNetworkProxy> ProxyUtils::SystemProxyFactory::configuredProxies()
{
    QList<QNetworkProxy> proxies;
    for (const char* name : { "http_proxy", "https_proxy" }) {
        const QString value = _environment(name);
        if (!value.isEmpty())
            proxies.append(proxyFromText(value));
    }
    proxies += QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(m_connectionCheckUrl)));
    return proxies;
}
