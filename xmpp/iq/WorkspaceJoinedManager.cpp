#include "xmpp/iq/WorkspaceJoinedManager.h"

namespace xmpp::iq {

bool WorkspaceJoinedManager::handleStanza(const QDomElement& element)
{
    return take<WorkspaceJoinedIq>(element, &WorkspaceJoinedIq::isWorkspaceJoinedIq, Role::Event, [this](const WorkspaceJoinedIq& iq) { emit workspaceJoinedIqReceived(iq); });
}

} // namespace xmpp::iq
