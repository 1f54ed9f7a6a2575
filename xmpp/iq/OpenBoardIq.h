#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// "open-board": this hub opens a board; the answer lists the hubs present on it in "presence".
class OpenBoardIq : public KindIq<HubIq, OpenBoardIq>, public WorkspaceIdField, public BoardIdField
{
public:
    OpenBoardIq()
        : KindIq("open-board")
    {
    }

    QList<HubInfo> presence() const { return m_presence; }
    void setPresence(const QList<HubInfo>& presence) { m_presence = presence; }

    static bool isOpenBoardIq(const QDomElement& iq) { return isKind(iq, "open-board", { "workspace-id", "board-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
        io(self.m_presence);
    }

    QList<HubInfo> m_presence;
};

} // namespace xmpp::iq
