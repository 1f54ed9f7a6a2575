#include "xmpp/iq/WorkspaceStatusIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

WorkspaceStatusIq::WorkspaceStatusIq(const char* element)
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool WorkspaceStatusIq::isKind(const QDomElement& iq, const char* element)
{
    return HubIq::isKind(iq, element, { "workspace-id" });
}

void WorkspaceStatusIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_status = kind.attribute(QStringLiteral("status"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

void WorkspaceStatusIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "status", m_status);
    m_hubInfo.toXml(writer);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
