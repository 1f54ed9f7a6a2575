#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "board-thumbnail-generated": a new thumbnail picture of a board is at "url". Never sent by a hub,
// so it keeps the wrapper-only writer.
class BoardThumbnailGeneratedIq : public KindIq<HubIq, BoardThumbnailGeneratedIq, Written::WrapperOnly>,
                                  public WorkspaceIdField, public BoardIdField, public HubInfoField
{
public:
    BoardThumbnailGeneratedIq()
        : KindIq("board-thumbnail-generated", QXmppIq::Get)
    {
    }

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }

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

    QString m_url;
};

} // namespace xmpp::iq
