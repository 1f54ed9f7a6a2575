#include "xmpp/iq/BoardDeletedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

BoardDeletedIq::BoardDeletedIq()
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
{
}

bool BoardDeletedIq::isBoardDeletedIq(const QDomElement& iq)
{
    return isKind(iq, "board-deleted", { "workspace-id", "board-id" }, { "boards", "hub-info" });
}

void BoardDeletedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "board-deleted");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boardId = kind.attribute(QStringLiteral("board-id"));
    m_boards = BoardOrder::parseList(xml::child(kind, QStringLiteral("boards")));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

} // namespace xmpp::iq
