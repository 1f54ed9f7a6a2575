#pragma once

#include "xmpp/iq/HubSignalingIq.h"

namespace xmpp::iq {

// "webrtc-negotiation": one SDP description or ICE candidate of a call. The body travels as one
// CDATA section; an element without any text is not this kind.
class WebrtcNegotiationIq : public HubSignalingIq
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

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_signalingType;
    int m_peerId = -1;
    QString m_sdpMid;
    int m_sdpMLineIndex = -1;
    QString m_body;
};

} // namespace xmpp::iq
