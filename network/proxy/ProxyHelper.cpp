#include "network/proxy/ProxyHelper.h"

const QStringList& ProxyHelper::names()
{
    static const QStringList list = { QStringLiteral("None"), QStringLiteral("HTTP"), QStringLiteral("SOCKS5"),
                                      QStringLiteral("System"), QStringLiteral("PAC") };
    return list;
}

const QHash<int, QString>& ProxyHelper::namesByType()
{
    static const QHash<int, QString> hash = [] {
        QHash<int, QString> table;
        for (int type = ProxyUtils::NoProxy; type <= ProxyUtils::ProxyAutoConfiguration; ++type)
            table.insert(type, names().at(type));
        return table;
    }();
    return hash;
}

ProxyUtils::ProxyType ProxyHelper::getProxyType(const QString& proxyStr)
{
    const int index = names().indexOf(proxyStr);
    return index < 0 ? ProxyUtils::UnkownProxy : ProxyUtils::ProxyType(index);
}

QString ProxyHelper::getProxyString(ProxyUtils::ProxyType proxyType)
{
    return namesByType().value(int(proxyType), names().first());
}
