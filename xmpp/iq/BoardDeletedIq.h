#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// "board-deleted": a board removed, with the order of the remaining boards in "boards". Never sent
// by a hub, so it keeps the wrapper-only writer.
class BoardDeletedIq : public KindIq<HubIq, BoardDeletedIq, Written::WrapperOnly>
{
public:
    BoardDeletedIq()
        : KindIq("board-deleted", QXmppIq::Get)
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QList<BoardOrder> boards() const { return m_boards; }
    void setBoards(const QList<BoardOrder>& boards) { m_boards = boards; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isBoardDeletedIq(const QDomElement& iq)
    {
        return isKind(iq, "board-deleted", { "workspace-id", "board-id" }, { "boards", "hub-info" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
        io(self.m_boards);
        io(self.m_hubInfo);
    }

    QString m_workspaceId;
    QString m_boardId;
    QList<BoardOrder> m_boards;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
