#pragma once

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QObject>
#include <QString>

class AppConfiguration;
class NetworkAccessManager;
class QNetworkReply;

// Turns the proxy settings ("proxy/" group) into the proxy of the whole process: a fixed proxy
// (manual HTTP or SOCKS5, or none) or a proxy factory (the system's configuration, or a PAC
// script). After installing it, checks that the connection-check URL can be reached through it
// and reports the outcome with proxyConfigured: one per application, empty text on success.
//
// Credentials from the settings go only to the proxies this configuration names (see
// NetworkAccessManager::setProxyTrust): the manual proxy, the system's proxies, or with a PAC
// script the proxy written in "proxy/ip" and "proxy/port".
class ProxyUtils : public QObject
{
    Q_OBJECT

public:
    enum ProxyType { NoProxy = 0, HttpProxy = 1, Socks5 = 2, SystemProxy = 3, ProxyAutoConfiguration = 4, UnkownProxy = 5 };
    Q_ENUM(ProxyType)
    enum Result { Ok = 0, IncompleteParameters = 1, InvalidPacFile = 2 };
    Q_ENUM(Result)

    class SystemProxyFactory;

    static constexpr int connectionCheckTimeoutMs = 15000;

    // The configuration outlives this object.
    explicit ProxyUtils(const AppConfiguration& configuration, QObject* parent = nullptr);
    ~ProxyUtils() override;

    // checkInternet changes nothing: whether the connection is checked follows from the type.
    Q_INVOKABLE ProxyUtils::Result applyProxySettings(bool checkInternet = true);
    Q_INVOKABLE bool usingProxy() const;
    Q_INVOKABLE QString getProxyMethodConnman() const { return QString(); }
    Q_INVOKABLE QString getProxyUrlConnman() const { return QString(); }
    Q_INVOKABLE ProxyUtils::ProxyType defaultProxyType() const { return SystemProxy; }

    static ProxyType configuredProxyType(const AppConfiguration& configuration);
    static QString proxyUser(const AppConfiguration& configuration);
    static QString proxyPassword(const AppConfiguration& configuration);

    static QString incompleteParametersText();
    static QString invalidPacFileText();
    static QString unreachablePacFileText();

    // The PAC script's evaluation time-out; tests shorten it.
    int pacEvaluationTimeout() const { return m_pacEvaluationTimeoutMs; }
    void setPacEvaluationTimeout(int milliseconds) { m_pacEvaluationTimeoutMs = milliseconds; }

signals:
    void proxyConfigured(const QString& error);
    void authenticationRequired();
    void authenticationIncorrect();
    void configuredTypeChanged(ProxyUtils::ProxyType type);

private:
    enum class PacOutcome { Valid, Invalid, Unreachable };

    NetworkAccessManager* prepareConnectionCheck();
    Result _applyManual(ProxyType type);
    ProxyType _applySystem();
    PacOutcome _applyPac();
    void _installNoProxy();
    void _checkConnection(NetworkAccessManager* manager);
    void _onAuthentication(bool alreadySupplied);

    const AppConfiguration& m_configuration;
    bool m_authenticationReported = false;
    int m_pacEvaluationTimeoutMs;
};

// The operating system's proxies: on Linux the http_proxy, https_proxy and no_proxy environment
// (upper-case names too), else Qt's query of the system configuration. Queries without a URL
// (sockets such as the XMPP client's) get the proxies of the connection-check URL.
class ProxyUtils::SystemProxyFactory : public QNetworkProxyFactory
{
public:
    explicit SystemProxyFactory(const QString& connectionCheckUrl);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query = QNetworkProxyQuery()) override;
    // Every proxy this configuration names: those of the environment and the system's for the
    // connection-check URL.
    QList<QNetworkProxy> configuredProxies();

    // The proxy of an environment value ("http://host:port", "socks5://host:port", "host:port").
    static QNetworkProxy proxyFromText(const QString& text);
    // Whether no_proxy (comma-separated names, domain suffixes, addresses or "*") excludes the host.
    static bool excluded(const QString& host, const QString& noProxy);

private:
    static QString _environment(const char* name);

    QString m_connectionCheckUrl;
};
