#include "xmpp/iq/OpenWorkspaceManager.h"

namespace xmpp::iq {

bool OpenWorkspaceManager::handleStanza(const QDomElement& element)
{
    return take<OpenWorkspaceIq>(element, &OpenWorkspaceIq::isOpenWorkspaceIq, Role::Answer, [this](const OpenWorkspaceIq& iq) { emit openWorkspaceIqReceived(iq); });
}

} // namespace xmpp::iq
