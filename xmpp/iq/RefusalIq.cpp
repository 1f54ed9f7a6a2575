#include "xmpp/iq/RefusalIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

RefusalIq::RefusalIq(const char* element, Order order)
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
    , m_element(element)
    , m_order(order)
{
}

bool RefusalIq::isKind(const QDomElement& iq, const char* element)
{
    return HubSignalingIq::isKind(iq, element, { "hub-name", "code" });
}

void RefusalIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_hubName = kind.attribute(QStringLiteral("hub-name"));
    m_code = xml::toInt(kind.attribute(QStringLiteral("code")));
}

void RefusalIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    if (m_order == Order::CodeFirst)
        xml::writeAttribute(writer, "code", QString::number(m_code));
    xml::writeAttribute(writer, "hub-name", m_hubName);
    if (m_order == Order::NameFirst)
        xml::writeAttribute(writer, "code", QString::number(m_code));
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
