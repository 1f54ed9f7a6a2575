#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "close-board": this hub closes a board; the answer repeats the element.
class CloseBoardIq : public KindIq<HubIq, CloseBoardIq>
{
public:
    CloseBoardIq()
        : KindIq("close-board")
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }

    static bool isCloseBoardIq(const QDomElement& iq) { return isKind(iq, "close-board", { "workspace-id", "board-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
    }

    QString m_workspaceId;
    QString m_boardId;
};

} // namespace xmpp::iq
