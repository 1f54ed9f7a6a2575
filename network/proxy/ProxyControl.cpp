#include "network/proxy/ProxyControl.h"

#include "app/AppConfiguration.h"
#include "network/proxy/ProxyHelper.h"

#include <QUrl>

ProxyControl::ProxyControl(AppConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_proxyUtils(configuration)
{
    connect(&m_proxyUtils, &ProxyUtils::proxyConfigured, this, &ProxyControl::onProxyConfigured);
    connect(&m_proxyUtils, &ProxyUtils::authenticationIncorrect, this,
            [this]() { emit proxyError(QStringLiteral("Authentication incorrect")); });
    connect(&m_proxyUtils, &ProxyUtils::authenticationRequired, this,
            [this]() { emit proxyError(QStringLiteral("Authentication required")); });
    connect(&m_proxyUtils, &ProxyUtils::configuredTypeChanged, this, &ProxyControl::setType);
}

ProxyUtils::Result ProxyControl::applySettings(bool checkInternet)
{
    return m_proxyUtils.applyProxySettings(checkInternet);
}

// Qt's error texts name the host they could not reach: when that is the connection-check host,
// the proxy is the likely fault.
void ProxyControl::onProxyConfigured(const QString& error)
{
    if (error.isEmpty()) {
        emit proxyConfiguredOk();
        return;
    }
    const QString checkHost = QUrl(m_configuration.urlToCheckConnection()).host();
    if (!checkHost.isEmpty() && error.contains(checkHost, Qt::CaseInsensitive))
        emit proxyError(badConfigurationText());
    else
        emit proxyError(error);
}

ProxyUtils::ProxyType ProxyControl::type() const
{
    return ProxyUtils::configuredProxyType(m_configuration);
}

void ProxyControl::setType(ProxyUtils::ProxyType type)
{
    if (ProxyHelper::getProxyType(m_configuration.proxyType()) == type)
        return;
    m_configuration.setProxyType(ProxyHelper::getProxyString(type));
    emit typeChanged();
}

void ProxyControl::_store(const QString& value, QString (AppConfiguration::*read)() const,
                          void (AppConfiguration::*write)(const QString&), void (ProxyControl::*changed)())
{
    if ((m_configuration.*read)() == value)
        return;
    (m_configuration.*write)(value);
    emit(this->*changed)();
}

QString ProxyControl::ip() const { return m_configuration.proxyIp(); }
void ProxyControl::setIp(const QString& value) { _store(value, &AppConfiguration::proxyIp, &AppConfiguration::setProxyIp, &ProxyControl::ipChanged); }
QString ProxyControl::port() const { return m_configuration.proxyPort(); }
void ProxyControl::setPort(const QString& value) { _store(value, &AppConfiguration::proxyPort, &AppConfiguration::setProxyPort, &ProxyControl::portChanged); }
QString ProxyControl::user() const { return m_configuration.proxyUser(); }
void ProxyControl::setUser(const QString& value) { _store(value, &AppConfiguration::proxyUser, &AppConfiguration::setProxyUser, &ProxyControl::userChanged); }
QString ProxyControl::password() const { return m_configuration.proxyPassword(); }
void ProxyControl::setPassword(const QString& value)
{
    _store(value, &AppConfiguration::proxyPassword, &AppConfiguration::setProxyPassword, &ProxyControl::passwordChanged);
}
QString ProxyControl::pac() const { return m_configuration.proxyPac(); }
void ProxyControl::setPac(const QString& value) { _store(value, &AppConfiguration::proxyPac, &AppConfiguration::setProxyPac, &ProxyControl::pacChanged); }
