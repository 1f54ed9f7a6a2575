#pragma once

#include "network/proxy/ProxyUtils.h"

#include <QObject>
#include <QString>

class AppConfiguration;

// The proxy settings for the interface (PROXY_CONTROL): each property reads and writes the
// settings file, applySettings installs them for the whole process, and every outcome comes back
// as proxyConfiguredOk or proxyError.
class ProxyControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProxyUtils::ProxyType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString ip READ ip WRITE setIp NOTIFY ipChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString pac READ pac WRITE setPac NOTIFY pacChanged)

public:
    // The configuration outlives this object.
    explicit ProxyControl(AppConfiguration& configuration, QObject* parent = nullptr);

    ProxyUtils::ProxyType type() const;
    void setType(ProxyUtils::ProxyType type);
    QString ip() const;
    void setIp(const QString& value);
    QString port() const;
    void setPort(const QString& value);
    QString user() const;
    void setUser(const QString& value);
    QString password() const;
    void setPassword(const QString& value);
    QString pac() const;
    void setPac(const QString& value);

    Q_INVOKABLE ProxyUtils::Result applySettings(bool checkInternet = true);

    ProxyUtils& proxyUtils() { return m_proxyUtils; }

    static QString badConfigurationText() { return QStringLiteral("Bad proxy configuration"); }

signals:
    void typeChanged();
    void ipChanged();
    void portChanged();
    void userChanged();
    void passwordChanged();
    void pacChanged();
    void proxyConfiguredOk();
    void proxyError(const QString& error);

private slots:
    void onProxyConfigured(const QString& error);

private:
    // Stores a text setting when it differs and announces the change.
    void _store(const QString& value, QString (AppConfiguration::*read)() const,
                void (AppConfiguration::*write)(const QString&), void (ProxyControl::*changed)());

    AppConfiguration& m_configuration;
    ProxyUtils m_proxyUtils;
};
