#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// "board-name-changed": a board got a new name. Never sent by a hub, so it keeps the wrapper-only
// writer.
class BoardNameChangedIq : public HubIq
{
public:
    BoardNameChangedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QString boardName() const { return m_boardName; }
    void setBoardName(const QString& boardName) { m_boardName = boardName; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isBoardNameChangedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;

private:
    QString m_workspaceId;
    QString m_boardId;
    QString m_boardName;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
