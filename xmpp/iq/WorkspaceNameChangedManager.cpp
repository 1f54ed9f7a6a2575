#include "xmpp/iq/WorkspaceNameChangedManager.h"

namespace xmpp::iq {

bool WorkspaceNameChangedManager::handleStanza(const QDomElement& element)
{
    return take<WorkspaceNameChangedIq>(element, &WorkspaceNameChangedIq::isWorkspaceNameChangedIq, Role::Event, [this](const WorkspaceNameChangedIq& iq) { emit workspaceNameChangedIqReceived(iq); });
}

} // namespace xmpp::iq
