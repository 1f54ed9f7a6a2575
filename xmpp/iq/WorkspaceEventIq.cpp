#include "xmpp/iq/WorkspaceEventIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

WorkspaceEventIq::WorkspaceEventIq(const char* element)
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool WorkspaceEventIq::isKind(const QDomElement& iq, const char* element)
{
    return HubIq::isKind(iq, element, { "workspace-id" });
}

void WorkspaceEventIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

void WorkspaceEventIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    m_hubInfo.toXml(writer);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
