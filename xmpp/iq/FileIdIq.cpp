#include "xmpp/iq/FileIdIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

FileIdIq::FileIdIq(const char* element, Role role)
    : HubIq(role == Role::Request ? QXmppIq::Set : QXmppIq::Get, QDateTime::currentDateTime())
    , m_element(element)
    , m_role(role)
{
}

bool FileIdIq::isKind(const QDomElement& iq, const char* element)
{
    return HubIq::isKind(iq, element, { "workspace-id", "file-uuid" });
}

void FileIdIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_fileUuid = kind.attribute(QStringLiteral("file-uuid"));
}

void FileIdIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    if (m_role == Role::Event) {
        HubIq::toXmlElementFromChild(writer);
        return;
    }
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "file-uuid", m_fileUuid);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
