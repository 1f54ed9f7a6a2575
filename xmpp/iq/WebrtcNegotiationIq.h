#pragma once

#include "xmpp/iq/HubSignalingIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "webrtc-negotiation": one SDP description or ICE candidate of a call. The body travels as one
// CDATA section; an element without any text is not this kind.
class WebrtcNegotiationIq : public KindIq<HubSignalingIq, WebrtcNegotiationIq>
{
public:
    WebrtcNegotiationIq();

    // "offer", "answer" or "candidate".
    QString signalingType() const { return m_signalingType; }
    void setSignalingType(const QString& signalingType) { m_signalingType = signalingType; }
    int peerId() const { return m_peerId; }
    void setPeerId(int peerId) { m_peerId = peerId; }
    QString sdpMid() const { return m_sdpMid; }
    void setSdpMid(const QString& sdpMid) { m_sdpMid = sdpMid; }
    int sdpMLineIndex() const { return m_sdpMLineIndex; }
    void setSdpMLineIndex(int sdpMLineIndex) { m_sdpMLineIndex = sdpMLineIndex; }
    QString body() const { return m_body; }
    void setBody(const QString& body) { m_body = body; }

    static bool isWebrtcNegotiationIq(const QDomElement& iq);

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("type", self.m_signalingType);
        io("peer-id", self.m_peerId);
        io("sdp-m-id", self.m_sdpMid);
        // Without the index the line stays unnamed (-1).
        io.ifPresent("sdp-m-line-index", self.m_sdpMLineIndex);
        io.text(self.m_body);
    }

    QString m_signalingType;
    int m_peerId = -1;
    QString m_sdpMid;
    int m_sdpMLineIndex = -1;
    QString m_body;
};

} // namespace xmpp::iq
