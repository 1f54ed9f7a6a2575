#pragma once

#include "webrtc-sdk/src/proxyinfo.h"

#include <atomic>
#include <memory>
#include <string>

namespace kvrtc {

class MainLoopThread;

// A local TCP entrance (127.0.0.1, an ephemeral port) to one TURN server reached over TCP or TLS,
// through the call's proxy when it has one. The ICE agent speaks TURN over TCP to the entrance;
// every connection it opens becomes one connection to the server, tunnelled through the proxy
// (HTTP CONNECT or SOCKS5, with the proxy's credentials) and wrapped in TLS for "turns:", whose
// certificate is checked against the system's authorities and the given PEM file. The agent
// alone cannot: it has no TLS and no proxy for names.
//
// Its sockets live on the layer's main loop; destruction closes all of them.
class TurnTcpRelay
{
public:
    TurnTcpRelay(MainLoopThread* loop, std::string host, int port, bool tls, ProxyInfo proxy, std::string caFile);
    ~TurnTcpRelay();
    TurnTcpRelay(const TurnTcpRelay&) = delete;
    TurnTcpRelay& operator=(const TurnTcpRelay&) = delete;

    // Opens the entrance; false when no local port could be had.
    bool start();
    int localPort() const { return m_localPort; }
    // Connections to the server that were made, and that failed (proxy, TLS, refused).
    int connected() const;
    int failed() const;

    struct Shared;

private:
    MainLoopThread* m_loop;
    std::shared_ptr<Shared> m_shared;
    void* m_service = nullptr;
    int m_localPort = 0;
};

} // namespace kvrtc
