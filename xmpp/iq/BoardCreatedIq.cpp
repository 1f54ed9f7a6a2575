#include "xmpp/iq/BoardCreatedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

BoardCreatedIq::BoardCreatedIq()
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
{
}

bool BoardCreatedIq::isBoardCreatedIq(const QDomElement& iq)
{
    return isKind(iq, "board-created", { "workspace-id", "board-id", "board-name" });
}

void BoardCreatedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "board-created");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boardId = kind.attribute(QStringLiteral("board-id"));
    m_boardName = kind.attribute(QStringLiteral("board-name"));
    m_boards = BoardOrder::parseList(xml::child(kind, QStringLiteral("boards")));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

} // namespace xmpp::iq
