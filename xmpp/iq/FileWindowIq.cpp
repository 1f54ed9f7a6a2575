#include "xmpp/iq/FileWindowIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

FileWindowIq::FileWindowIq(const char* element)
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool FileWindowIq::isKind(const QDomElement& iq, const char* element)
{
    return HubSignalingIq::isKind(iq, element, { "workspace-id", "file-uuid" });
}

void FileWindowIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_fileUuid = kind.attribute(QStringLiteral("file-uuid"));
}

void FileWindowIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "file-uuid", m_fileUuid);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
