#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "board-name-changed": a board got a new name. Never sent by a hub, so it keeps the wrapper-only
// writer.
class BoardNameChangedIq : public KindIq<HubIq, BoardNameChangedIq, Written::WrapperOnly>
{
public:
    BoardNameChangedIq()
        : KindIq("board-name-changed", QXmppIq::Get)
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QString boardName() const { return m_boardName; }
    void setBoardName(const QString& boardName) { m_boardName = boardName; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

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

    QString m_workspaceId;
    QString m_boardId;
    QString m_boardName;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
