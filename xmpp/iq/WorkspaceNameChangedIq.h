#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "workspace-name-changed": a workspace got a new name, on behalf of the hub in "hub-info".
class WorkspaceNameChangedIq : public KindIq<HubIq, WorkspaceNameChangedIq>
{
public:
    WorkspaceNameChangedIq()
        : KindIq("workspace-name-changed")
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString workspaceName() const { return m_workspaceName; }
    void setWorkspaceName(const QString& workspaceName) { m_workspaceName = workspaceName; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isWorkspaceNameChangedIq(const QDomElement& iq)
    {
        return isKind(iq, "workspace-name-changed", { "workspace-id", "workspace-name" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("workspace-name", self.m_workspaceName);
        io(self.m_hubInfo);
    }

    QString m_workspaceId;
    QString m_workspaceName;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
