#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// A hub opened or closed a file: the workspace, the file and that hub. Never sent by a hub, so
// it keeps the wrapper-only writer.
class FileHubEventIq : public KindIq<HubIq, FileHubEventIq, Written::WrapperOnly>,
                       public WorkspaceIdField, public FileUuidField, public HubInfoField
{
protected:
    explicit FileHubEventIq(const char* element)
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
        io(self.m_hubInfo);
    }
};

} // namespace xmpp::iq
