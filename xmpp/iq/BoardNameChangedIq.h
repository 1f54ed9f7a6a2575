#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "board-name-changed": a board got a new name. Never sent by a hub, so it keeps the wrapper-only
// writer.
class BoardNameChangedIq : public KindIq<HubIq, BoardNameChangedIq, Written::WrapperOnly>,
                           public WorkspaceIdField, public BoardIdField, public HubInfoField
{
public:
    BoardNameChangedIq()
        : KindIq("board-name-changed", QXmppIq::Get)
    {
    }

    QString boardName() const { return m_boardName; }
    void setBoardName(const QString& boardName) { m_boardName = boardName; }

    static bool isBoardNameChangedIq(const QDomElement& iq)
    {
        return isKind(iq, "board-name-changed", { "workspace-id", "board-id", "board-name" }, { "hub-info" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("board-id", self.m_boardId);
        io("board-name", self.m_boardName);
        io(self.m_hubInfo);
    }

    QString m_boardName;
};

} // namespace xmpp::iq
