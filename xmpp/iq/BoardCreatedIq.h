#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// "board-created": a new board with the order of all boards in "boards". Never sent by a hub, so
// it keeps the wrapper-only writer.
class BoardCreatedIq : public KindIq<HubIq, BoardCreatedIq, Written::WrapperOnly>,
                       public WorkspaceIdField, public BoardIdField, public HubInfoField
{
public:
    BoardCreatedIq()
        : KindIq("board-created", QXmppIq::Get)
    {
    }

    QString boardName() const { return m_boardName; }
    void setBoardName(const QString& boardName) { m_boardName = boardName; }
    QList<BoardOrder> boards() const { return m_boards; }
    void setBoards(const QList<BoardOrder>& boards) { m_boards = boards; }

    static bool isBoardCreatedIq(const QDomElement& iq)
    {
        return isKind(iq, "board-created", { "workspace-id", "board-id", "board-name" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
        io("board-name", self.m_boardName);
        io(self.m_boards);
        io(self.m_hubInfo);
    }

    QString m_boardName;
    QList<BoardOrder> m_boards;
};

} // namespace xmpp::iq
