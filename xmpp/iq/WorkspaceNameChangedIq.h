#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "workspace-name-changed": a workspace got a new name, on behalf of the hub in "hub-info".
class WorkspaceNameChangedIq : public KindIq<HubIq, WorkspaceNameChangedIq>,
                               public WorkspaceIdField, public HubInfoField
{
public:
    WorkspaceNameChangedIq()
        : KindIq("workspace-name-changed")
    {
    }

    QString workspaceName() const { return m_workspaceName; }
    void setWorkspaceName(const QString& workspaceName) { m_workspaceName = workspaceName; }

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

    QString m_workspaceName;
};

} // namespace xmpp::iq
