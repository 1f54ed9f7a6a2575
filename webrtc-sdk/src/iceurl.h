#pragma once

#include <string>

namespace kvrtc {

// An ICE server's address: "stun:host:port", "turn:host:port?transport=tcp" (or "?protocol=tcp"),
// "turns:[::1]:5349". Without a port, 3478 (5349 for "turns"); the transport is in lower case.
struct IceUrl
{
    std::string scheme;
    std::string host;
    int port = 0;
    std::string transport;
};

// False when the address has no scheme or host, or a port that is not one.
bool parseIceUrl(const std::string& url, IceUrl* parsed);

} // namespace kvrtc
