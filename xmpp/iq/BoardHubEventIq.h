#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// A hub opened or closed a board: the workspace, the board and that hub. Never sent by a hub,
// so it keeps the wrapper-only writer.
class BoardHubEventIq : public HubIq
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

protected:
    explicit BoardHubEventIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;

private:
    const char* m_element;
    QString m_workspaceId;
    QString m_boardId;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
