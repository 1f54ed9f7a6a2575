/*
 * Builds the description of what a call sends and through which proxy it connects, and answers
 * queries on it. A PeerDescription asks its MediaDescriptions in order, and each scans its own
 * tracks, so the first match wins. Results are copies, so changing one leaves the description as
 * it was.
 */
#include "webrtc-sdk/src/mediadescription.h"

#include <utility>

namespace kvrtc {

ProxyConfig::ProxyConfig(int type, std::string host, int port, std::string user, std::string password,
                         std::string pacUrl, std::string userAgent)
    : type(type)
    , port(port)
    , m_host(std::move(host))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_pacUrl(std::move(pacUrl))
    , m_userAgent(std::move(userAgent))
{
}

void ProxyConfig::reset()
{
    type = None;
    port = 0;
    m_host.clear();
    m_user.clear();
    m_password.clear();
    m_pacUrl.clear();
    m_userAgent.clear();
}

// The type is a plain int, so it can hold numbers outside the enum; 9 ends in the default branch
// just as Unknown (5) does.
ProxyInfo::Type ProxyConfig::rtcProxyType() const
{
    switch (type) {
    case None:
        return ProxyInfo::None;
    case Http:
    case System:
    case Pac:
        return ProxyInfo::Https;
    case Socks5:
        return ProxyInfo::Socks5;
    default:
        return ProxyInfo::Unknown;
    }
}

TrackDescription::TrackDescription(int kind, std::string name)
    : kind(kind)
    , name(std::move(name))
{
}

MediaDescription::MediaDescription(std::string name, std::vector<TrackDescription> tracks)
    : m_name(std::move(name))
    , m_tracks(std::move(tracks))
{
}

TrackDescription MediaDescription::track(int kind) const
{
    for (const TrackDescription& track : m_tracks) {
        if (track.kind == kind)
            return track;
    }
    return TrackDescription();
}

TrackDescription PeerDescription::track(int kind) const
{
    for (const MediaDescription& description : media) {
        const TrackDescription found = description.track(kind);
        // Kind 0 is the mark for "not found" and makes the search go on to the next media
        // description.
        if (found.kind != TrackNone)
            return found;
    }
    return TrackDescription();
}

MediaDescription createLocalMediaDescription()
{
    // The kind's name becomes the track's name, which a peer later uses as the track id.
    return MediaDescription("localMedia", { { TrackCamera, kTrackKindNames[TrackCamera] },
                                            { TrackAudio, kTrackKindNames[TrackAudio] } });
}

CallDescription* createConferenceDescription(const ProxyConfig& proxy)
{
    // The proxy record is copied, so the caller's one may change or go afterwards.
    PeerDescription peer;
    peer.media.emplace_back("conferenceMedia", std::vector<TrackDescription> { { TrackCamera, kTrackKindNames[TrackCamera] },
                                                                               { TrackAudio, kTrackKindNames[TrackAudio] } });
    peer.proxy = proxy;
    return new CallDescription { PeerEntry { 0, peer } };
}

} // namespace kvrtc
