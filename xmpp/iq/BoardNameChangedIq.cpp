#include "xmpp/iq/BoardNameChangedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

BoardNameChangedIq::BoardNameChangedIq()
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
{
}

bool BoardNameChangedIq::isBoardNameChangedIq(const QDomElement& iq)
{
    return isKind(iq, "board-name-changed", { "workspace-id", "board-id", "board-name" }, { "hub-info" });
}

void BoardNameChangedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "board-name-changed");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boardId = kind.attribute(QStringLiteral("board-id"));
    m_boardName = kind.attribute(QStringLiteral("board-name"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

} // namespace xmpp::iq
