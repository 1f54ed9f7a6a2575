#pragma once

#include "xmpp/iq/WorkspaceEventIq.h"

namespace xmpp::iq {

// "workspace-left": a hub left the workspace.
class WorkspaceLeftIq : public WorkspaceEventIq
{
public:
    WorkspaceLeftIq()
        : WorkspaceEventIq("workspace-left")
    {
    }

    static bool isWorkspaceLeftIq(const QDomElement& iq) { return isKind(iq, "workspace-left"); }
};

} // namespace xmpp::iq
