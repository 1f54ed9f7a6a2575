#include "xmpp/iq/WorkspaceNameChangedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

WorkspaceNameChangedIq::WorkspaceNameChangedIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool WorkspaceNameChangedIq::isWorkspaceNameChangedIq(const QDomElement& iq)
{
    return isKind(iq, "workspace-name-changed", { "workspace-id", "workspace-name" });
}

void WorkspaceNameChangedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "workspace-name-changed");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_workspaceName = kind.attribute(QStringLiteral("workspace-name"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

void WorkspaceNameChangedIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("workspace-name-changed"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "workspace-name", m_workspaceName);
    m_hubInfo.toXml(writer);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
