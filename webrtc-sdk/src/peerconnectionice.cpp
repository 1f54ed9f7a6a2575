/*
 * Sets up how a connection finds its way to the other side and passes on what the agent reports.
 * While the connection is built, _configureIce adjusts the agent and registers the servers,
 * starting a local relay for each TURN address over TCP or TLS. Afterwards remote candidates go
 * into webrtcbin through AddIceCandidate, while local candidates and state changes come out to the
 * observer. The relays and the TURN flag noted during the set-up decide at the close whether
 * _releaseTurnAllocations has to wait for the servers.
 */
#include "webrtc-sdk/src/peerconnection.h"

// Before Qt's headers: GIO's (under libnice's) use the word "signals", a macro of Qt's.
#include <nice/agent.h>

#include "webrtc-sdk/src/iceurl.h"
#include "webrtc-sdk/src/sessiondescription.h"

#include "app/Logging.h"

#include <chrono>
#include <condition_variable>

// The connection's ICE side: the agent's settings, its STUN and TURN servers (TURN over TCP and
// TLS through local relays), the candidates both ways, its state, and the TURN allocations given
// back on close.
namespace kvrtc {

namespace {

// Guards the address list, which all connections of the process share.
std::mutex s_addressesMutex;
std::vector<std::string> s_localAddresses;

// Percent-encodes a user name or password for the user part of a TURN URI. A name "a:b@c" becomes
// "a%3Ab%40c"; left as it is, its colon and at sign would be read as the separators before the
// password and the host.
std::string escaped(const std::string& text)
{
    gchar* value = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

// An IPv6 host needs brackets so that its colons are not taken for the one before the port: "::1"
// with port 3478 ends up as "[::1]:3478". The host has to come without brackets, as a second pair
// would be added.
std::string hostForUri(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

void PeerConnection::setLocalAddresses(const std::vector<std::string>& addresses)
{
    std::lock_guard<std::mutex> lock(s_addressesMutex);
    s_localAddresses = addresses;
}

std::vector<std::string> PeerConnection::localAddresses()
{
    // The caller gets a copy, so it can walk the list without holding the lock.
    std::lock_guard<std::mutex> lock(s_addressesMutex);
    return s_localAddresses;
}

// Fails only when webrtcbin has no ICE agent. A server address that cannot be parsed, started or
// added is logged or passed over, and the rest are still tried, so true does not mean that any
// server is in use.
bool PeerConnection::_configureIce(const RTCConfiguration& configuration, const ProxyInfo* proxy, std::string* error)
{
    // g_object_get hands out a reference of our own, which is why both the ICE object and the
    // agent are unreferenced after use.
    GObject* ice = nullptr;
    g_object_get(m_webrtcbin, "ice-agent", &ice, nullptr);
    if (!ice) {
        *error = "webrtcbin has no ICE agent";
        return false;
    }
    // ICE-TCP candidates are never used; TURN over TCP is (through the relays below).
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp"))
        g_object_set(ice, "ice-tcp", FALSE, nullptr);
    // The property is looked up first, as not every ICE object has to offer its NiceAgent; without
    // one, the settings below are skipped and the set-up goes on.
    NiceAgent* agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    if (agent) {
        // No UPnP (it sends multicast and delays gathering); checks keep running on a
        // connection, so a vanished peer makes ICE fail.
        g_object_set(agent, "upnp", FALSE, "keepalive-conncheck", TRUE, nullptr);
        // With an empty list nothing is added, and the agent then gathers on every interface.
        for (const std::string& text : localAddresses()) {
            NiceAddress address;
            nice_address_init(&address);
            if (nice_address_set_from_string(&address, text.c_str()))
                nice_agent_add_local_address(agent, &address);
            else
                LOG_WARN << "Not an address to gather on:" << text.c_str();
        }
        g_object_unref(agent);
    }

    // The tunnel is used by the TCP and TLS relays alone; STUN and TURN over UDP never see it. The
    // unknown type is tested first because the last branch accepts whatever is not None. A proxy
    // with neither host nor script address also ends there, and is kept and logged as the
    // system's.
    ProxyInfo tunnel = proxy ? *proxy : ProxyInfo();
    if (tunnel.type == ProxyInfo::Unknown) {
        LOG_WARN << "The call's proxy is of an unknown type; TURN over TCP goes direct";
        tunnel = ProxyInfo();
    } else if (tunnel.type != ProxyInfo::None && tunnel.host.empty() && !tunnel.autoconfigUrl.empty()) {
        LOG_WARN << "The call's proxy script names no proxy for calls; TURN over TCP goes direct";
        tunnel = ProxyInfo();
    } else if (tunnel.type != ProxyInfo::None) {
        LOG_INFO << "TURN over TCP goes through the" << (tunnel.type == ProxyInfo::Socks5 ? "SOCKS5" : "HTTP") << "proxy"
                 << (tunnel.host.empty() ? std::string("of the system") : tunnel.host + ":" + std::to_string(tunnel.port)).c_str();
    }

    // webrtcbin has a single stun-server property, so the flag spans all server entries: the first
    // STUN address that parses wins.
    bool stunSet = false;
    for (const IceServer& server : configuration.servers) {
        for (const std::string& url : server.urls) {
            IceUrl parsed;
            if (!parseIceUrl(url, &parsed)) {
                LOG_WARN << "Not an ICE server address:" << url.c_str();
                continue;
            }
            if (parsed.scheme == "stun") {
                if (stunSet) {
                    LOG_INFO << "Only the first STUN server is asked; not" << url.c_str();
                    continue;
                }
                g_object_set(m_webrtcbin, "stun-server", ("stun://" + hostForUri(parsed.host) + ":" + std::to_string(parsed.port)).c_str(),
                             nullptr);
                stunSet = true;
                continue;
            }
            const bool tls = parsed.scheme == "turns";
            if (parsed.scheme != "turn" && !tls) {
                LOG_WARN << "Not an ICE server address:" << url.c_str();
                continue;
            }
            // The credentials belong to the server entry, so all its addresses share them.
            const std::string credentials = escaped(server.username) + ":" + escaped(server.password) + "@";
            std::string turn;
            // The agent is pointed at the relay's local port with plain TCP, for "turns" too: the
            // relay is told by the tls flag to encrypt its own leg to the server.
            if (tls || parsed.transport == "tcp") {
                auto relay = std::make_unique<TurnTcpRelay>(m_loop, parsed.host, parsed.port, tls, tunnel, configuration.caCertificates);
                // The relay has to be started before its local port is read. One that does not
                // start is destroyed here and its address left out.
                if (!relay->start())
                    continue;
                turn = "turn://" + credentials + "127.0.0.1:" + std::to_string(relay->localPort()) + "?transport=tcp";
                // The lock covers only the list and ends with this block, so m_mutex is not held
                // while the signal below is emitted. The list keeps the relay alive for the agent.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_relays.push_back(std::move(relay));
            } else {
                turn = "turn://" + credentials + hostForUri(parsed.host) + ":" + std::to_string(parsed.port);
            }
            gboolean added = FALSE;
            g_signal_emit_by_name(m_webrtcbin, "add-turn-server", turn.c_str(), &added);
            // One accepted server is enough, and a later refusal does not clear the flag;
            // _releaseTurnAllocations reads it.
            m_hasTurnServer = m_hasTurnServer || added;
            if (!added)
                LOG_WARN << "The TURN server" << url.c_str() << "is refused by the ICE agent";
        }
    }
    return true;
}

// True means that the candidate was handed to webrtcbin, not that it is usable. False covers a
// closed connection, an empty candidate, an mDNS name and a negative index.
bool PeerConnection::AddIceCandidate(const IceCandidate& candidate)
{
    if (m_closed || candidate.candidate.empty())
        return false;
    // "candidate:<foundation> <component> <transport> <priority> <address> ..."
    const std::string& line = candidate.candidate;
    // Fields are counted from 0 at the spaces, so the address is field 4: in "candidate:1 1 udp
    // 2130706431 abc.local 5000 typ host" that is "abc.local". A leading "a=" is skipped for the
    // count only; the line is passed on unchanged.
    size_t field = 0;
    size_t position = line.compare(0, 2, "a=") == 0 ? 2 : 0;
    std::string address;
    while (position < line.size() && field <= 4) {
        const size_t end = line.find(' ', position);
        if (field == 4)
            address = line.substr(position, end - position);
        position = end == std::string::npos ? line.size() : end + 1;
        ++field;
    }
    if (address.size() > 6 && address.compare(address.size() - 6, 6, ".local") == 0) {
        LOG_INFO << "An mDNS candidate of the other side is left out; its checks reach us all the same";
        return false;
    }
    // The mid takes precedence over the index when the remote description knows it; an unknown or
    // empty mid leaves the index as given.
    int index = candidate.sdpMLineIndex;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_remoteDescription && !candidate.sdpMid.empty()) {
            const int byMid = m_remoteDescription->indexOfMid(candidate.sdpMid);
            if (byMid >= 0)
                index = byMid;
        }
    }
    // The signal takes an unsigned index, in which -1 would turn into 4294967295.
    if (index < 0)
        return false;
    _markSetUp(m_remoteCandidateSeen, "first ICE candidate of the other side");
    g_signal_emit_by_name(m_webrtcbin, "add-ice-candidate", guint(index), line.c_str());
    return true;
}

void PeerConnection::_onIceCandidate(guint mline, const gchar* candidate)
{
    if (m_closed || !candidate)
        return;
    IceCandidate result;
    result.sdpMLineIndex = int(mline);
    result.candidate = candidate;
    // The mid of the media section, as the local description names it.
    GstWebRTCSessionDescription* native = nullptr;
    // The property returns a copy that has to be freed below. If no description can be made from
    // it, sdpMid stays empty and the index alone names the section.
    g_object_get(m_webrtcbin, "local-description", &native, nullptr);
    if (const std::unique_ptr<SessionDescription> local = SessionDescription::fromNative(native))
        result.sdpMid = local->mid(mline);
    if (native)
        gst_webrtc_session_description_free(native);
    _markSetUp(m_localCandidateSeen, "first local ICE candidate");
    m_observer->OnIceCandidate(result);
}

// The state is read from the property at the time of the call. New, and values without a case
// here, are not reported.
void PeerConnection::_onIceStateChange()
{
    if (m_closed)
        return;
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(m_webrtcbin, "ice-connection-state", &state, nullptr);
    switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
        _report(IceConnectionState::Checking);
        break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
        // The agent may go from checking to completed directly: the first of the two is the
        // connection.
        if (!m_connectedOnce.exchange(true)) {
            // After a jump from checking to completed the observer hears Connected; Completed can
            // only follow from a later notification. The exchange lets a single caller take this
            // branch, even if two arrive together.
            LOG_INFO << "Call set-up: ICE connected";
            _report(IceConnectionState::Connected);
        }
        else
            _report(state == GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED ? IceConnectionState::Connected : IceConnectionState::Completed);
        break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
        _report(IceConnectionState::Failed);
        break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
        _report(IceConnectionState::Disconnected);
        break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
        _report(IceConnectionState::Closed);
        break;
    default:
        break;
    }
}

// The state is stored first, so an observer that asks ice_connection_state() during the callback
// already gets the new one.
void PeerConnection::_report(IceConnectionState state)
{
    m_iceState = state;
    m_observer->OnIceConnectionChange(state);
}

namespace {

// Shared by the waiting close and the agent's callback. Each holds its own shared_ptr, because the
// wait may time out and return before the callback runs.
struct TurnRelease
{
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

// The data is the heap-allocated shared_ptr made by _releaseTurnAllocations; the callback owns it
// and deletes it once the waiter has been told.
void onTurnReleased(GObject*, GAsyncResult*, gpointer data)
{
    auto* release = static_cast<std::shared_ptr<TurnRelease>*>(data);
    {
        std::lock_guard<std::mutex> lock((*release)->mutex);
        (*release)->done = true;
    }
    (*release)->condition.notify_all();
    delete release;
}

} // namespace

// The ICE agent's allocations on the TURN servers are given back before the agent goes: the
// servers free them at once instead of when they expire, and no refresh is left running. A
// server that does not answer delays the close by a second at most.
void PeerConnection::_releaseTurnAllocations()
{
    // Only the answer is taken under the lock, so m_mutex is free during the wait below.
    bool relayed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        relayed = !m_relays.empty();
    }
    GstWebRTCICE* ice = nullptr;
    g_object_get(m_webrtcbin, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    NiceAgent* agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    if (!agent)
        return;
    // Without relays or an accepted TURN server there is nothing to give back, and the close does
    // not wait.
    if (relayed || m_hasTurnServer) {
        auto release = std::make_shared<TurnRelease>();
        nice_agent_close_async(agent, onTurnReleased, new std::shared_ptr<TurnRelease>(release));
        // The flag, checked under the mutex, covers a callback that ran before the wait began as
        // well as spurious wake-ups.
        std::unique_lock<std::mutex> lock(release->mutex);
        release->condition.wait_for(lock, std::chrono::seconds(1), [&] { return release->done; });
    }
    g_object_unref(agent);
}

} // namespace kvrtc
