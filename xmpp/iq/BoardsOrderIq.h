#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// "boards-order-updated": the new order of a workspace's boards, on behalf of the hub in
// "hub-info". Never sent by a hub, so it keeps the wrapper-only writer.
class BoardsOrderIq : public KindIq<HubIq, BoardsOrderIq, Written::WrapperOnly>,
                      public WorkspaceIdField, public HubInfoField
{
public:
    BoardsOrderIq()
        : KindIq("boards-order-updated", QXmppIq::Get)
    {
    }

    QList<BoardOrder> boards() const { return m_boards; }
    void setBoards(const QList<BoardOrder>& boards) { m_boards = boards; }

    static bool isBoardsOrderIq(const QDomElement& iq)
    {
        return isKind(iq, "boards-order-updated", { "workspace-id" }, { "boards", "hub-info" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io(self.m_boards);
        io(self.m_hubInfo);
    }

    QList<BoardOrder> m_boards;
};

} // namespace xmpp::iq
