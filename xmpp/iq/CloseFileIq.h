#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "close-file": this hub closes a file; the answer repeats the element.
class CloseFileIq : public KindIq<HubIq, CloseFileIq>, public WorkspaceIdField, public FileUuidField
{
public:
    CloseFileIq()
        : KindIq("close-file")
    {
    }

    static bool isCloseFileIq(const QDomElement& iq) { return isKind(iq, "close-file", { "workspace-id", "file-uuid" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("file-uuid", self.m_fileUuid);
    }
};

} // namespace xmpp::iq
