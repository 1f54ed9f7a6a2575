#pragma once

#include "xmpp/iq/WorkspaceEventIq.h"

namespace xmpp::iq {

// "workspace-deleted": the workspace was deleted.
class WorkspaceDeletedIq : public WorkspaceEventIq
{
public:
    WorkspaceDeletedIq()
        : WorkspaceEventIq("workspace-deleted")
    {
    }

    static bool isWorkspaceDeletedIq(const QDomElement& iq) { return isKind(iq, "workspace-deleted"); }
};

} // namespace xmpp::iq
