#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The workspace events that name the workspace and the hub on whose behalf the hub server
// announces them: joined, left, deleted and saved.
class WorkspaceEventIq : public KindIq<HubIq, WorkspaceEventIq>
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

protected:
    using KindIq::KindIq;

    static bool isKind(const QDomElement& iq, const char* element) { return HubIq::isKind(iq, element, { "workspace-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io(self.m_hubInfo);
    }

    QString m_workspaceId;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
