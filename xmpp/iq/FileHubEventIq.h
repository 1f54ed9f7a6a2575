#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// A hub opened or closed a file: the workspace, the file and that hub. Never sent by a hub, so
// it keeps the wrapper-only writer.
class FileHubEventIq : public HubIq
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

protected:
    explicit FileHubEventIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;

private:
    const char* m_element;
    QString m_workspaceId;
    QString m_fileUuid;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
