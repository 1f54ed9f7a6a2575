#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// "open-file": this hub opens a file; the answer lists the hubs that have it open in "presence".
class OpenFileIq : public KindIq<HubIq, OpenFileIq>
{
public:
    OpenFileIq()
        : KindIq("open-file")
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }
    QList<HubInfo> presence() const { return m_presence; }
    void setPresence(const QList<HubInfo>& presence) { m_presence = presence; }

    static bool isOpenFileIq(const QDomElement& iq) { return isKind(iq, "open-file", { "workspace-id", "file-uuid" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("file-uuid", self.m_fileUuid);
        io(self.m_presence);
    }

    QString m_workspaceId;
    QString m_fileUuid;
    QList<HubInfo> m_presence;
};

} // namespace xmpp::iq
