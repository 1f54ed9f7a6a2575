#include "xmpp/iq/JoinWorkspaceManager.h"

namespace xmpp::iq {

bool JoinWorkspaceManager::handleStanza(const QDomElement& element)
{
    return take<JoinWorkspaceIq>(element, &JoinWorkspaceIq::isJoinWorkspaceIq, Role::Answer, [this](const JoinWorkspaceIq& iq) { emit joinWorkspaceIqReceived(iq); });
}

} // namespace xmpp::iq
