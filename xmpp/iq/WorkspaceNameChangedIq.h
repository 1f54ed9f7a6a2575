#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// "workspace-name-changed": a workspace got a new name, on behalf of the hub in "hub-info".
class WorkspaceNameChangedIq : public HubIq
{
public:
    WorkspaceNameChangedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString workspaceName() const { return m_workspaceName; }
    void setWorkspaceName(const QString& workspaceName) { m_workspaceName = workspaceName; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isWorkspaceNameChangedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    QString m_workspaceName;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
