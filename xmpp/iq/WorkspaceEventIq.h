#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The workspace events that name the workspace and the hub on whose behalf the hub server
// announces them: joined, left, deleted and saved.
class WorkspaceEventIq : public KindIq<HubIq, WorkspaceEventIq>, public WorkspaceIdField, public HubInfoField
{
protected:
    using KindIq::KindIq;

    static bool isKind(const QDomElement& iq, const char* element) { return HubIq::isKind(iq, element, { "workspace-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io(self.m_hubInfo);
    }
};

} // namespace xmpp::iq
