#pragma once

#include "xmpp/iq/HubSignalingIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// A hub opening or closing its window of a file tells the other hub on the board: the workspace
// and the file, no hub name.
class FileWindowIq : public KindIq<HubSignalingIq, FileWindowIq>,
                     public WorkspaceIdField, public FileUuidField
{
protected:
    using KindIq::KindIq;

    static bool isKind(const QDomElement& iq, const char* element)
    {
        return HubSignalingIq::isKind(iq, element, { "workspace-id", "file-uuid" });
    }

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
