#include "xmpp/iq/HubNameIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

HubNameIq::HubNameIq(const char* element)
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool HubNameIq::isKind(const QDomElement& iq, const char* element)
{
    return HubSignalingIq::isKind(iq, element, { "hub-name" });
}

void HubNameIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_hubName = kind.attribute(QStringLiteral("hub-name"));
}

void HubNameIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    xml::writeAttribute(writer, "hub-name", m_hubName);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
