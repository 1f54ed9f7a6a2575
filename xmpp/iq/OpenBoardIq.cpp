#include "xmpp/iq/OpenBoardIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

OpenBoardIq::OpenBoardIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool OpenBoardIq::isOpenBoardIq(const QDomElement& iq)
{
    return isKind(iq, "open-board", { "workspace-id", "board-id" });
}

void OpenBoardIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "open-board");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boardId = kind.attribute(QStringLiteral("board-id"));
    m_presence = HubInfo::parseList(xml::child(kind, QStringLiteral("presence")));
}

void OpenBoardIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("open-board"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "board-id", m_boardId);
    HubInfo::listToXml(writer, m_presence);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
