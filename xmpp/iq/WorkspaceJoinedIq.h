#pragma once

#include "xmpp/iq/WorkspaceEventIq.h"

namespace xmpp::iq {

// "workspace-joined": a hub joined the workspace.
class WorkspaceJoinedIq : public WorkspaceEventIq
{
public:
    WorkspaceJoinedIq()
        : WorkspaceEventIq("workspace-joined")
    {
    }

    static bool isWorkspaceJoinedIq(const QDomElement& iq) { return isKind(iq, "workspace-joined"); }
};

} // namespace xmpp::iq
