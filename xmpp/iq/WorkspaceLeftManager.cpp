#include "xmpp/iq/WorkspaceLeftManager.h"

namespace xmpp::iq {

bool WorkspaceLeftManager::handleStanza(const QDomElement& element)
{
    return take<WorkspaceLeftIq>(element, &WorkspaceLeftIq::isWorkspaceLeftIq, Role::Event, [this](const WorkspaceLeftIq& iq) { emit workspaceLeftIqReceived(iq); });
}

} // namespace xmpp::iq
