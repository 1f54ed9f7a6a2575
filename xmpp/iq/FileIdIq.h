#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The file events that name a workspace and a file only: deleted, preview updated and preview
// failed. Never sent by a hub, so they keep the wrapper-only writer.
class FileIdIq : public KindIq<HubIq, FileIdIq, Written::WrapperOnly>,
                 public WorkspaceIdField, public FileUuidField
{
protected:
    explicit FileIdIq(const char* element)
        : KindIq(element, QXmppIq::Get)
    {
    }

    static bool isKind(const QDomElement& iq, const char* element) { return HubIq::isKind(iq, element, { "workspace-id", "file-uuid" }); }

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
