#include "xmpp/iq/WebrtcNegotiationIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

namespace {
const char kElement[] = "webrtc-negotiation";
}

WebrtcNegotiationIq::WebrtcNegotiationIq()
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool WebrtcNegotiationIq::isWebrtcNegotiationIq(const QDomElement& iq)
{
    return isKind(iq, kElement, { "type", "peer-id" }) && !kindElement(iq, kElement).text().isNull();
}

void WebrtcNegotiationIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, kElement);
    if (kind.isNull())
        return;
    m_signalingType = kind.attribute(QStringLiteral("type"));
    m_peerId = xml::toInt(kind.attribute(QStringLiteral("peer-id")));
    if (kind.hasAttribute(QStringLiteral("sdp-m-id")))
        m_sdpMid = kind.attribute(QStringLiteral("sdp-m-id"));
    if (kind.hasAttribute(QStringLiteral("sdp-m-line-index")))
        m_sdpMLineIndex = xml::toInt(kind.attribute(QStringLiteral("sdp-m-line-index")));
    m_body = kind.text();
}

void WebrtcNegotiationIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(kElement));
    xml::writeAttribute(writer, "type", m_signalingType);
    xml::writeAttribute(writer, "peer-id", QString::number(m_peerId));
    xml::writeAttribute(writer, "sdp-m-id", m_sdpMid);
    xml::writeAttribute(writer, "sdp-m-line-index", QString::number(m_sdpMLineIndex));
    writer->writeCDATA(m_body);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
