#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// "board-deleted": a board removed, with the order of the remaining boards in "boards". Never sent
// by a hub, so it keeps the wrapper-only writer.
class BoardDeletedIq : public KindIq<HubIq, BoardDeletedIq, Written::WrapperOnly>,
                       public WorkspaceIdField, public BoardIdField, public HubInfoField
{
public:
    BoardDeletedIq()
        : KindIq("board-deleted", QXmppIq::Get)
    {
    }

    QList<BoardOrder> boards() const { return m_boards; }
    void setBoards(const QList<BoardOrder>& boards) { m_boards = boards; }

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

    QList<BoardOrder> m_boards;
};

} // namespace xmpp::iq
