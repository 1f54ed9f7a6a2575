#include "xmpp/iq/WorkspaceDeletedManager.h"

namespace xmpp::iq {

bool WorkspaceDeletedManager::handleStanza(const QDomElement& element)
{
    return take<WorkspaceDeletedIq>(element, &WorkspaceDeletedIq::isWorkspaceDeletedIq, Role::Event, [this](const WorkspaceDeletedIq& iq) { emit workspaceDeletedIqReceived(iq); });
}

} // namespace xmpp::iq
