#include "xmpp/iq/HubWorkspaceIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

HubWorkspaceIq::HubWorkspaceIq(const char* element, Order order)
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
    , m_element(element)
    , m_order(order)
{
}

bool HubWorkspaceIq::isKind(const QDomElement& iq, const char* element)
{
    return HubSignalingIq::isKind(iq, element, { "hub-name", "workspace-id" });
}

void HubWorkspaceIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_hubName = kind.attribute(QStringLiteral("hub-name"));
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
}

void HubWorkspaceIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    if (m_order == Order::WorkspaceFirst)
        xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "hub-name", m_hubName);
    if (m_order == Order::NameFirst)
        xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
