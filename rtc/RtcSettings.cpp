/*
 * Builds the two records a call is created with, the ICE server list and the proxy, out of the
 * stored settings. Both functions keep no state and write nothing back: they convert Qt strings to
 * standard ones and settle the gaps, such as a missing port or TURN password.
 */
#include "rtc/RtcSettings.h"

#include "app/AppConfiguration.h"

#include "app/Logging.h"

kvrtc::IceServers RtcSettings::iceServers(const AppConfiguration& configuration)
{
    kvrtc::IceServers servers;
    const QStringList hosts = configuration.rtcIceHosts();
    const QString password = configuration.rtcTurnPassword();
    const bool turn = !password.isEmpty();
    for (const QString& host : hosts) {
        // "host", "host:port", "[v6]" or "[v6]:port".
        const bool hasPort = host.startsWith(QLatin1Char('[')) ? host.contains(QLatin1String("]:")) : host.contains(QLatin1Char(':'));
        // "host" becomes "host:443" and "host:5000" stays as it is. A bracketed "[v6]" is full of
        // colons, so only "]:" counts as a port there, and it becomes "[v6]:443".
        const std::string address = (hasPort ? host : host + QLatin1String(":443")).toStdString();
        servers.addStunUrl("stun:" + address);
        if (turn) {
            servers.addTurnUrl("turns:" + address + "?protocol=tcp");
            servers.addTurnUrl("turn:" + address);
            servers.addTurnUrl("turn:" + address + "?protocol=tcp");
        }
    }
    // One account serves all the TURN addresses above.
    if (turn) {
        servers.setUser(configuration.rtcTurnUser().toStdString());
        servers.setPassword(password.toStdString());
    } else if (!hosts.isEmpty()) {
        LOG_WARN << "No TURN password is provisioned: calls use STUN only";
    }
    servers.setCaCertificates(configuration.rtcTurnCaCertificates().toStdString());
    return servers;
}

kvrtc::ProxyConfig RtcSettings::proxyConfig(const AppConfiguration& configuration)
{
    bool isNumber = false;
    // Base 10 is fixed, so "080" gives 80 and "0x50" is not a number.
    const int port = configuration.proxyPort().toInt(&isNumber, 10);
    return kvrtc::ProxyConfig(configuration._getInternalProxyType(), configuration.proxyIp().toStdString(),
                              isNumber ? port : 0, configuration.proxyUser().toStdString(),
                              configuration.proxyPassword().toStdString(), configuration.proxyPac().toStdString(),
                              std::string());
}
