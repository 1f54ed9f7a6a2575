#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// "open-file": this hub opens a file; the answer lists the hubs that have it open in "presence".
class OpenFileIq : public KindIq<HubIq, OpenFileIq>, public WorkspaceIdField, public FileUuidField
{
public:
    OpenFileIq()
        : KindIq("open-file")
    {
    }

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

    QList<HubInfo> m_presence;
};

} // namespace xmpp::iq
