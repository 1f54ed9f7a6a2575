#include "xmpp/iq/WebrtcNegotiationIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

namespace {

const char kElement[] = "webrtc-negotiation";

// The body travels as text or CDATA; an element without either carries no negotiation.
bool hasText(const QDomElement& element)
{
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isText()) // CDATA sections are text nodes too
            return true;
    return false;
}

} // namespace

WebrtcNegotiationIq::WebrtcNegotiationIq()
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool WebrtcNegotiationIq::isWebrtcNegotiationIq(const QDomElement& iq)
{
    return isKind(iq, kElement, { "type", "peer-id" }) && hasText(kindElement(iq, kElement));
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
