/*
 * Accepts TCP connections on a loopback port and joins each one to a new connection to a single
 * server, through a proxy and inside TLS where asked, copying bytes both ways. Control passes
 * through callbacks on the main loop: onIncoming starts the connect to the server, onConnected
 * splices the two streams, and onSpliced lets go at the end. What they need sits in a
 * reference-counted Shared, so work still pending can outlive the relay object. The constructor
 * only configures; start opens the listener and sets the local port, and the destructor cancels
 * what is still in flight.
 */
#include "webrtc-sdk/src/turnrelay.h"

// Before Qt's headers: GIO's use the word "signals", a macro of Qt's.
#include <gio/gio.h>

#include "webrtc-sdk/src/mainloopthread.h"

#include "app/Logging.h"

namespace kvrtc {

// Held by the relay, by the "incoming" handler, by each pending connect and by each running
// splice; the destructor runs when the last of them lets go.
struct TurnTcpRelay::Shared
{
    std::string host;
    int port = 0;
    bool tls = false;
    GSocketClient* client = nullptr;
    GCancellable* cancellable = nullptr;
    // Null without TLS, without a file, or when the file could not be read; acceptCertificate then
    // refuses what the system refused.
    GTlsDatabase* extraAuthorities = nullptr;
    // Atomic because the loop's callbacks count while connected() and failed() may read from
    // another thread.
    std::atomic<int> connected { 0 };
    std::atomic<int> failed { 0 };

    ~Shared()
    {
        if (client) {
            // The handler got a raw pointer to this object, and an operation in progress may keep
            // the client alive longer, so the handler has to go before the memory does. Without
            // TLS nothing was connected and nothing matches.
            g_signal_handlers_disconnect_matched(client, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
            g_object_unref(client);
        }
        if (cancellable)
            g_object_unref(cancellable);
        if (extraAuthorities)
            g_object_unref(extraAuthorities);
    }
};

namespace {

using Shared = TurnTcpRelay::Shared;

// One accepted connection of the ICE agent, waiting for its connection to the server.
struct Pending
{
    std::shared_ptr<Shared> shared;
    // An owned reference, taken in onIncoming and dropped at the end of onConnected whatever the
    // outcome.
    GSocketConnection* incoming;
};

// Percent-encodes everything but unreserved characters, so that a credential cannot break the URI
// around it: "a@b:c" becomes "a%40b%3Ac".
std::string escaped(const std::string& text)
{
    gchar* value = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

// The proxy's address as GIO's resolvers write it; empty for none.
std::string proxyUri(const ProxyInfo& proxy)
{
    if ((proxy.type != ProxyInfo::Https && proxy.type != ProxyInfo::Socks5) || proxy.host.empty() || proxy.port <= 0)
        return std::string();
    std::string uri = proxy.type == ProxyInfo::Socks5 ? "socks5://" : "http://";
    if (!proxy.username.empty())
        uri += escaped(proxy.username) + ":" + escaped(proxy.password) + "@";
    // A colon in the host is taken for an IPv6 literal, which needs brackets to stand apart from
    // the port: "::1" with port 3128 gives "[::1]:3128".
    const bool ipv6 = proxy.host.find(':') != std::string::npos;
    uri += (ipv6 ? "[" + proxy.host + "]" : proxy.host) + ":" + std::to_string(proxy.port);
    return uri;
}

// The system's verdict failed: the server may still chain to one of the extra authorities.
gboolean acceptCertificate(GTlsConnection* connection, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer data)
{
    // Returning TRUE overrides the failed check, FALSE lets the handshake fail.
    auto* shared = static_cast<Shared*>(data);
    if (!shared->extraAuthorities)
        return FALSE;
    // With the identity passed along, the check covers the server's name as well as the issuer.
    GSocketConnectable* identity = g_tls_client_connection_get_server_identity(G_TLS_CLIENT_CONNECTION(connection));
    const GTlsCertificateFlags errors =
        g_tls_database_verify_chain(shared->extraAuthorities, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity, nullptr,
                                    G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
    // One remaining error, such as an expired certificate or another name, is enough to refuse,
    // even when the chain ends at an extra authority.
    return errors == 0;
}

// The TLS connection is created during the connect, so this event, sent before the handshake, is
// where the certificate handler can be attached.
void onClientEvent(GSocketClient*, GSocketClientEvent event, GSocketConnectable*, GIOStream* connection, gpointer data)
{
    if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CLIENT_CONNECTION(connection))
        g_signal_connect(connection, "accept-certificate", G_CALLBACK(acceptCertificate), data);
}

// Either way the splice is over and its flags have closed both streams, so the result is dropped
// and only the hold on Shared is released.
void onSpliced(GObject*, GAsyncResult* result, gpointer data)
{
    g_io_stream_splice_finish(result, nullptr);
    delete static_cast<std::shared_ptr<Shared>*>(data);
}

// Takes over the Pending made in onIncoming and frees it on both paths.
void onConnected(GObject* client, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    GSocketConnection* upstream = g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(client), result, &error);
    if (!upstream) {
        // Cancelling is how the relay's destructor ends pending connects, so it counts as no
        // failure and is not logged.
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            ++pending->shared->failed;
            LOG_WARN << "The TURN server" << pending->shared->host.c_str() << pending->shared->port << "cannot be reached over"
                     << (pending->shared->tls ? "TLS:" : "TCP:") << (error ? error->message : "");
        }
        g_clear_error(&error);
        // Closing the accepted side shows the ICE agent the failure, where it would otherwise wait
        // on a silent connection.
        g_io_stream_close(G_IO_STREAM(pending->incoming), nullptr, nullptr);
    } else {
        ++pending->shared->connected;
        // Waiting for both directions lets one side finish sending while the other still answers.
        // The heap copy of the pointer keeps Shared alive until onSpliced deletes it.
        g_io_stream_splice_async(G_IO_STREAM(pending->incoming), G_IO_STREAM(upstream),
                                 GIOStreamSpliceFlags(G_IO_STREAM_SPLICE_CLOSE_STREAM1 | G_IO_STREAM_SPLICE_CLOSE_STREAM2
                                                      | G_IO_STREAM_SPLICE_WAIT_FOR_BOTH),
                                 G_PRIORITY_DEFAULT, pending->shared->cancellable, onSpliced, new std::shared_ptr<Shared>(pending->shared));
        // The splice holds its own references to both streams.
        g_object_unref(upstream);
    }
    g_object_unref(pending->incoming);
    delete pending;
}

gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data)
{
    const std::shared_ptr<Shared>& shared = *static_cast<std::shared_ptr<Shared>*>(data);
    // The service's reference lasts only for this handler, while the connect finishes later, so
    // the connection needs one of its own.
    auto* pending = new Pending { shared, G_SOCKET_CONNECTION(g_object_ref(connection)) };
    g_socket_client_connect_to_host_async(shared->client, shared->host.c_str(), guint16(shared->port), shared->cancellable, onConnected,
                                          pending);
    return TRUE;
}

// Runs when the "incoming" handler is disconnected or its service goes away, and frees the pointer
// that start allocated for it.
void forgetShared(gpointer data, GClosure*)
{
    delete static_cast<std::shared_ptr<Shared>*>(data);
}

} // namespace

TurnTcpRelay::TurnTcpRelay(MainLoopThread* loop, std::string host, int port, bool tls, ProxyInfo proxy, std::string caFile)
    : m_loop(loop)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->host = std::move(host);
    m_shared->port = port;
    m_shared->tls = tls;
    m_shared->cancellable = g_cancellable_new();
    m_shared->client = g_socket_client_new();
    g_socket_client_set_timeout(m_shared->client, 15);
    if (tls) {
        g_socket_client_set_tls(m_shared->client, TRUE);
        if (!caFile.empty()) {
            GError* error = nullptr;
            m_shared->extraAuthorities = g_tls_file_database_new(caFile.c_str(), &error);
            if (!m_shared->extraAuthorities)
                LOG_WARN << "The certificate authorities for TURN over TLS cannot be read:" << (error ? error->message : "");
            g_clear_error(&error);
        }
        // A raw pointer on purpose: a counted one would let the client, which Shared owns, keep
        // Shared alive for good.
        g_signal_connect(m_shared->client, "event", G_CALLBACK(onClientEvent), m_shared.get());
    }
    const std::string uri = proxyUri(proxy);
    // Three cases: a usable proxy address is used as given; the Https type with neither host nor
    // autoconfig URL follows the system; anything else, such as Socks5 without a host, connects
    // directly.
    if (!uri.empty()) {
        GProxyResolver* resolver = g_simple_proxy_resolver_new(uri.c_str(), nullptr);
        g_socket_client_set_proxy_resolver(m_shared->client, resolver);
        g_object_unref(resolver);
        g_socket_client_set_enable_proxy(m_shared->client, TRUE);
    } else if (proxy.type == ProxyInfo::Https && proxy.host.empty() && proxy.autoconfigUrl.empty()) {
        // The system's proxy, as the desktop or the environment name it.
        g_socket_client_set_proxy_resolver(m_shared->client, g_proxy_resolver_get_default());
        g_socket_client_set_enable_proxy(m_shared->client, TRUE);
    } else {
        // GSocketClient looks for proxies by default, so a direct connection has to be asked for.
        g_socket_client_set_enable_proxy(m_shared->client, FALSE);
    }
}

TurnTcpRelay::~TurnTcpRelay()
{
    GSocketService* service = static_cast<GSocketService*>(m_service);
    std::shared_ptr<Shared> shared = std::move(m_shared);
    // Without a loop start has opened nothing, and dropping the reference to Shared is enough.
    if (!m_loop)
        return;
    // The sockets belong to the loop: closed there; callbacks still queued hold their own
    // reference to what they use.
    m_loop->invoke([service, shared] {
        g_cancellable_cancel(shared->cancellable);
        if (service) {
            g_socket_service_stop(service);
            g_socket_listener_close(G_SOCKET_LISTENER(service));
            // Disconnecting also runs forgetShared, which gives up the handler's hold on Shared.
            g_signal_handlers_disconnect_matched(service, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(onIncoming), nullptr);
            g_object_unref(service);
        }
    });
}

// Works once: a further call returns false and leaves the open entrance and its port as they are.
bool TurnTcpRelay::start()
{
    if (!m_loop || m_service)
        return false;
    bool started = false;
    // GIO delivers a listener's callbacks to the default main context of the thread that sets it
    // up, so this runs on the loop. The lambda writes to a local by reference, so invoke must have
    // finished it before start returns.
    m_loop->invoke([&] {
        GSocketService* service = g_socket_service_new();
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        // Port 0 lets the system choose a free one; the effective address tells which.
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        GSocketAddress* effective = nullptr;
        GError* error = nullptr;
        if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                           &effective, &error)) {
            LOG_WARN << "No local port for the TURN relay:" << (error ? error->message : "");
            g_clear_error(&error);
            g_object_unref(service);
        } else {
            m_localPort = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
            g_object_unref(effective);
            g_signal_connect_data(service, "incoming", G_CALLBACK(onIncoming), new std::shared_ptr<Shared>(m_shared), forgetShared,
                                  GConnectFlags(0));
            g_socket_service_start(service);
            m_service = service;
            started = true;
        }
        g_object_unref(address);
        g_object_unref(loopback);
    });
    return started;
}

// A running total: it does not fall when a connection ends.
int TurnTcpRelay::connected() const
{
    return m_shared ? m_shared->connected.load() : 0;
}

int TurnTcpRelay::failed() const
{
    return m_shared ? m_shared->failed.load() : 0;
}

} // namespace kvrtc
