#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// The workspace requests whose answer carries a status: "open-workspace" and "join-workspace".
// The request holds the workspace id alone; the answer adds "status" and, for an open
// workspace of another hub, that hub as "hub-info".
class WorkspaceStatusIq : public HubIq
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString status() const { return m_status; }
    void setStatus(const QString& status) { m_status = status; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

protected:
    explicit WorkspaceStatusIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    QString m_workspaceId;
    QString m_status;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
