#pragma once

#define GST_USE_UNSTABLE_API
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <memory>
#include <string>

namespace kvrtc {

// One session description (an offer or an answer) as webrtcbin takes and gives it, with what the
// layer reads and adds: the media sections' ids and stream ids, and whether it keeps media and
// data encrypted.
class SessionDescription
{
public:
    // The longest description of the other side that a call takes. A call between two hubs
    // describes itself in a few kilobytes (a browser's offer of every codec it has in some ten).
    static constexpr size_t kMaxRemoteBytes = 64 * 1024;

    // Parses the text; null (and the reason) when it is no SDP or the type is unknown.
    static std::unique_ptr<SessionDescription> create(const std::string& type, const std::string& sdp, std::string* error = nullptr);
    // Takes over webrtcbin's description (a copy of it).
    static std::unique_ptr<SessionDescription> fromNative(const GstWebRTCSessionDescription* description);
    ~SessionDescription();
    SessionDescription(const SessionDescription&) = delete;
    SessionDescription& operator=(const SessionDescription&) = delete;

    // "offer", "answer", "pranswer" or "rollback".
    std::string type() const;
    GstWebRTCSDPType nativeType() const { return m_description->type; }
    std::string toString() const;
    // A copy for webrtcbin's signals; the caller frees it.
    GstWebRTCSessionDescription* copyNative() const;
    const GstSDPMessage* sdp() const { return m_description->sdp; }

    unsigned mediaCount() const;
    const GstSDPMedia* media(unsigned index) const;
    // "audio", "video" or "application".
    std::string kind(unsigned index) const;
    std::string mid(unsigned index) const;
    // The index of the section with that mid, -1 when none has it.
    int indexOfMid(const std::string& mid) const;
    // The section's "a=msid:<stream> <track>" (or the same in an "a=ssrc:<n> msid:" line); false
    // when it has none.
    bool msid(unsigned index, std::string* stream, std::string* track) const;
    // Whether the section's author sends on it (sendrecv or sendonly, and not rejected).
    bool sends(unsigned index) const;
    bool rejected(unsigned index) const;
    // Adds "a=msid:<stream> <track>" to the section, unless it has one.
    void addMsid(unsigned index, const std::string& stream, const std::string& track);

    // True when it asks for no more than a call between two hubs uses: at most one audio, one
    // video and one data (application) section, and none of another kind; otherwise false with
    // the reason. Each section would cost the call a transceiver, a transport and their threads.
    bool fitsACall(std::string* why) const;
    // True when every section in use carries its media over DTLS-SRTP (UDP/TLS/RTP/SAVPF or
    // TCP/TLS/RTP/SAVPF) or its data over SCTP in DTLS, with a certificate fingerprint; otherwise
    // false with the reason.
    bool isEncrypted(std::string* why) const;

private:
    explicit SessionDescription(GstWebRTCSessionDescription* description);
    GstWebRTCSessionDescription* m_description;
};

} // namespace kvrtc
