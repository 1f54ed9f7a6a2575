#include "xmpp/iq/OpenFileIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

OpenFileIq::OpenFileIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool OpenFileIq::isOpenFileIq(const QDomElement& iq)
{
    return isKind(iq, "open-file", { "workspace-id", "file-uuid" });
}

void OpenFileIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "open-file");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_fileUuid = kind.attribute(QStringLiteral("file-uuid"));
    m_presence = HubInfo::parseList(xml::child(kind, QStringLiteral("presence")));
}

void OpenFileIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("open-file"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "file-uuid", m_fileUuid);
    HubInfo::listToXml(writer, m_presence);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
