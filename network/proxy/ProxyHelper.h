#pragma once

#include "network/proxy/ProxyUtils.h"

#include <QHash>
#include <QObject>
#include <QStringList>

// The proxy type names as "proxy/type" stores them and the lists of the proxy page show them,
// and the conversions between names and ProxyUtils::ProxyType.
class ProxyHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList proxyTypeList READ proxyTypeList CONSTANT)

public:
    using QObject::QObject;

    QStringList proxyTypeList() const { return names(); }

    // The RTC layer numbers its proxy types as ProxyUtils does.
    Q_INVOKABLE int getKvRtcProxyType(ProxyUtils::ProxyType type) const { return int(type); }
    // The type whose name is exactly the text; UnkownProxy for any other text.
    Q_INVOKABLE static ProxyUtils::ProxyType getProxyType(const QString& proxyStr);
    // The name of the type; "None" for a value without a name.
    Q_INVOKABLE static QString getProxyString(ProxyUtils::ProxyType proxyType);

    // "None", "HTTP", "SOCKS5", "System", "PAC", in the order of the types.
    static const QStringList& names();

private:
    static const QHash<int, QString>& namesByType();
};
