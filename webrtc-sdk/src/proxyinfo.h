#pragma once

#include <string>

namespace kvrtc {

// The proxy a call's TCP traffic to its TURN servers goes through, as the connection reads it
// from the call's proxy record.
struct ProxyInfo
{
    enum Type { None, Https, Socks5, Unknown };
    Type type = None;
    std::string host;
    int port = 0;
    std::string username;
    std::string password;
    std::string autoconfigUrl;
    std::string userAgent;
};

} // namespace kvrtc
