#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "close-file": this hub closes a file; the answer repeats the element.
class CloseFileIq : public KindIq<HubIq, CloseFileIq>
{
public:
    CloseFileIq()
        : KindIq("close-file")
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }

    static bool isCloseFileIq(const QDomElement& iq) { return isKind(iq, "close-file", { "workspace-id", "file-uuid" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("file-uuid", self.m_fileUuid);
    }

    QString m_workspaceId;
    QString m_fileUuid;
};

} // namespace xmpp::iq
