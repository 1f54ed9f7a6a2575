#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "board-thumbnail-generated": a new thumbnail picture of a board is at "url". Never sent by a hub,
// so it keeps the wrapper-only writer.
class BoardThumbnailGeneratedIq : public KindIq<HubIq, BoardThumbnailGeneratedIq, Written::WrapperOnly>
{
public:
    BoardThumbnailGeneratedIq()
        : KindIq("board-thumbnail-generated", QXmppIq::Get)
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isBoardThumbnailGeneratedIq(const QDomElement& iq)
    {
        return isKind(iq, "board-thumbnail-generated", { "workspace-id", "board-id", "url" }, { "hub-info" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
        io("url", self.m_url);
        io(self.m_hubInfo);
    }

    QString m_workspaceId;
    QString m_boardId;
    QString m_url;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
