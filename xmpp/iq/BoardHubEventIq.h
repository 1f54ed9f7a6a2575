#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// A hub opened or closed a board: the workspace, the board and that hub. Never sent by a hub,
// so it keeps the wrapper-only writer.
class BoardHubEventIq : public KindIq<HubIq, BoardHubEventIq, Written::WrapperOnly>,
                        public WorkspaceIdField, public BoardIdField, public HubInfoField
{
protected:
    explicit BoardHubEventIq(const char* element)
        : KindIq(element, QXmppIq::Get)
    {
    }

    static bool isKind(const QDomElement& iq, const char* element) { return HubIq::isKind(iq, element, { "workspace-id", "board-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
        io(self.m_hubInfo);
    }
};

} // namespace xmpp::iq
