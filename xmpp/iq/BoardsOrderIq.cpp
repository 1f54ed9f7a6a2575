#include "xmpp/iq/BoardsOrderIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

BoardsOrderIq::BoardsOrderIq()
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
{
}

bool BoardsOrderIq::isBoardsOrderIq(const QDomElement& iq)
{
    return isKind(iq, "boards-order-updated", { "workspace-id" }, { "boards", "hub-info" });
}

void BoardsOrderIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "boards-order-updated");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boards = BoardOrder::parseList(xml::child(kind, QStringLiteral("boards")));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

} // namespace xmpp::iq
