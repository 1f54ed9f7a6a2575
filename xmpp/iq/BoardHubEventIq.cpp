#include "xmpp/iq/BoardHubEventIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

BoardHubEventIq::BoardHubEventIq(const char* element)
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool BoardHubEventIq::isKind(const QDomElement& iq, const char* element)
{
    return HubIq::isKind(iq, element, { "workspace-id", "board-id" });
}

void BoardHubEventIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boardId = kind.attribute(QStringLiteral("board-id"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

} // namespace xmpp::iq
