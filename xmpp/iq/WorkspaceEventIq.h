#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// The workspace events that name the workspace and the hub on whose behalf the hub server
// announces them: joined, left, deleted and saved.
class WorkspaceEventIq : public HubIq
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

protected:
    explicit WorkspaceEventIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    QString m_workspaceId;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
