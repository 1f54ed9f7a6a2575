#include "xmpp/iq/FilePresentationIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

FilePresentationIq::FilePresentationIq(const char* element)
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool FilePresentationIq::isKind(const QDomElement& iq, const char* element)
{
    return HubSignalingIq::isKind(iq, element, { "hub-name", "workspace-id", "file-uuid", "file-name" });
}

void FilePresentationIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_hubName = kind.attribute(QStringLiteral("hub-name"));
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_fileUuid = kind.attribute(QStringLiteral("file-uuid"));
    m_fileName = kind.attribute(QStringLiteral("file-name"));
}

void FilePresentationIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QLatin1String(m_element));
    xml::writeAttribute(writer, "hub-name", m_hubName);
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "file-uuid", m_fileUuid);
    xml::writeAttribute(writer, "file-name", m_fileName);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
