#include "xmpp/iq/CloseBoardIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

CloseBoardIq::CloseBoardIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool CloseBoardIq::isCloseBoardIq(const QDomElement& iq)
{
    return isKind(iq, "close-board", { "workspace-id", "board-id" });
}

void CloseBoardIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "close-board");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boardId = kind.attribute(QStringLiteral("board-id"));
}

void CloseBoardIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("close-board"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "board-id", m_boardId);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
