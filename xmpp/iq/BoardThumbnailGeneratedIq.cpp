#include "xmpp/iq/BoardThumbnailGeneratedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

BoardThumbnailGeneratedIq::BoardThumbnailGeneratedIq()
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
{
}

bool BoardThumbnailGeneratedIq::isBoardThumbnailGeneratedIq(const QDomElement& iq)
{
    return isKind(iq, "board-thumbnail-generated", { "workspace-id", "board-id", "url" }, { "hub-info" });
}

void BoardThumbnailGeneratedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "board-thumbnail-generated");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_boardId = kind.attribute(QStringLiteral("board-id"));
    m_url = kind.attribute(QStringLiteral("url"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

} // namespace xmpp::iq
