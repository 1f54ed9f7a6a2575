#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "close-board": this hub closes a board; the answer repeats the element.
class CloseBoardIq : public KindIq<HubIq, CloseBoardIq>, public WorkspaceIdField, public BoardIdField
{
public:
    CloseBoardIq()
        : KindIq("close-board")
    {
    }

    static bool isCloseBoardIq(const QDomElement& iq) { return isKind(iq, "close-board", { "workspace-id", "board-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
    }
};

} // namespace xmpp::iq
