#pragma once

#include "webrtc-sdk/src/mediaconstants.h"
#include "webrtc-sdk/src/proxyinfo.h"

#include <string>
#include <vector>

namespace kvrtc {

// The proxy settings handed to the layer with every call, copied into the call's description.
struct ProxyConfig
{
    enum ProxyType : int { None = 0, Http = 1, Socks5 = 2, System = 3, Pac = 4, Unknown = 5 };

    ProxyConfig() { reset(); }
    ProxyConfig(int type, std::string host, int port, std::string user, std::string password, std::string pacUrl,
                std::string userAgent);
    void reset();

    std::string host() const { return m_host; }
    std::string user() const { return m_user; }
    std::string password() const { return m_password; }
    std::string pacUrl() const { return m_pacUrl; }
    std::string userAgent() const { return m_userAgent; }
    // Types 1, 3 and 4 are HTTP proxies, 2 SOCKS5, 0 none; anything else is unknown.
    ProxyInfo::Type rtcProxyType() const;

    int type;
    int port;

private:
    std::string m_host;
    std::string m_user;
    std::string m_password;
    std::string m_pacUrl;
    std::string m_userAgent;
};

struct TrackDescription
{
    TrackDescription() = default;
    TrackDescription(int kind, std::string name);

    int kind = TrackNone;
    std::string name;
};

// A named list of tracks: what one media stream sends.
class MediaDescription
{
public:
    MediaDescription(std::string name, std::vector<TrackDescription> tracks);

    const std::string& name() const { return m_name; }
    const std::vector<TrackDescription>& tracks() const { return m_tracks; }

    // A copy of the first track of that kind, or an empty track (kind 0) when there is none.
    TrackDescription screenTrack() const { return track(TrackScreen); }
    TrackDescription cameraTrack() const { return track(TrackCamera); }
    TrackDescription audioTrack() const { return track(TrackAudio); }
    TrackDescription track(int kind) const;

private:
    std::string m_name;
    std::vector<TrackDescription> m_tracks;
};

// What one peer of a call sends and how it connects.
struct PeerDescription
{
    std::vector<MediaDescription> media;
    ProxyConfig proxy;
    bool dataChannel = false;
    std::string dataChannelLabel;
    std::string receiveFolder;

    // Over all media descriptions, in order.
    TrackDescription screenTrack() const { return track(TrackScreen); }
    TrackDescription cameraTrack() const { return track(TrackCamera); }
    TrackDescription audioTrack() const { return track(TrackAudio); }
    TrackDescription track(int kind) const;
};

struct PeerEntry
{
    int peerId;
    PeerDescription description;
};

// The peers of one call.
using CallDescription = std::vector<PeerEntry>;

// "localMedia": a camera and an audio track, for the camera preview.
MediaDescription createLocalMediaDescription();
// Peer 0 with one "conferenceMedia" description (camera and audio) and the proxy record. The caller
// owns the result.
CallDescription* createConferenceDescription(const ProxyConfig& proxy);

} // namespace kvrtc
