#pragma once

#include "xmpp/iq/WorkspaceEventIq.h"

namespace xmpp::iq {

// "workspace-saved": the workspace was saved.
class WorkspaceSavedIq : public WorkspaceEventIq
{
public:
    WorkspaceSavedIq()
        : WorkspaceEventIq("workspace-saved")
    {
    }

    static bool isWorkspaceSavedIq(const QDomElement& iq) { return isKind(iq, "workspace-saved"); }
};

} // namespace xmpp::iq
