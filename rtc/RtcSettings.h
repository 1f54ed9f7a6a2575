#pragma once

#include "webrtc-sdk/src/iceservers.h"
#include "webrtc-sdk/src/mediadescription.h"

class AppConfiguration;

// What every call takes from the settings: its STUN and TURN servers and the proxy its TURN
// traffic over TCP goes through, read afresh for each call.
class RtcSettings
{
public:
    // For each host of rtc/iceHosts, in order: "stun:" host:port; and, when a TURN password is
    // provisioned, "turns:" host:port "?protocol=tcp", "turn:" host:port and "turn:" host:port
    // "?protocol=tcp" with the TURN account. The port is 443 where the host names none.
    static kvrtc::IceServers iceServers(const AppConfiguration& configuration);
    // The proxy/ keys as the layer's record: the type number, host, port (0 when not a number),
    // user, password, PAC location and an empty user agent.
    static kvrtc::ProxyConfig proxyConfig(const AppConfiguration& configuration);
};
