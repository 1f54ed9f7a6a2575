#pragma once

#include "xmpp/iq/HubInfo.h"

#include <QString>

namespace xmpp::iq {

// The fields many kinds carry, each with its accessors. A kind takes the ones it carries as
// bases and still lists them in its fields(), which sets where they stand in its element.

class WorkspaceIdField
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }

protected:
    QString m_workspaceId;
};

class BoardIdField
{
public:
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }

protected:
    QString m_boardId;
};

class FileUuidField
{
public:
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }

protected:
    QString m_fileUuid;
};

// The name of the hub that sends a hub-to-hub stanza.
class HubNameField
{
public:
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName) { m_hubName = hubName; }

protected:
    QString m_hubName;
};

// The hub whose action a hub-server event reports.
class HubInfoField
{
public:
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

protected:
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
