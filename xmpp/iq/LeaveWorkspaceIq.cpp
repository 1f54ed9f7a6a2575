#include "xmpp/iq/LeaveWorkspaceIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

LeaveWorkspaceIq::LeaveWorkspaceIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool LeaveWorkspaceIq::isLeaveWorkspaceIq(const QDomElement& iq)
{
    return isKind(iq, "leave-workspace", { "workspace-id" });
}

void LeaveWorkspaceIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "leave-workspace");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
}

void LeaveWorkspaceIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("leave-workspace"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
