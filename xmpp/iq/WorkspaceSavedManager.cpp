#include "xmpp/iq/WorkspaceSavedManager.h"

namespace xmpp::iq {

bool WorkspaceSavedManager::handleStanza(const QDomElement& element)
{
    return take<WorkspaceSavedIq>(element, &WorkspaceSavedIq::isWorkspaceSavedIq, Role::Event, [this](const WorkspaceSavedIq& iq) { emit workspaceSavedIqReceived(iq); });
}

} // namespace xmpp::iq
