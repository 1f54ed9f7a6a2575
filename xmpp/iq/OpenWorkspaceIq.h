#pragma once

#include "xmpp/iq/WorkspaceStatusIq.h"

namespace xmpp::iq {

// "open-workspace": this hub opens a workspace; the answer's status is "open", "ongoing" or "full".
class OpenWorkspaceIq : public WorkspaceStatusIq
{
public:
    OpenWorkspaceIq()
        : WorkspaceStatusIq("open-workspace")
    {
    }

    static bool isOpenWorkspaceIq(const QDomElement& iq) { return isKind(iq, "open-workspace"); }
};

} // namespace xmpp::iq
