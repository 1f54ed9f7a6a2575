#include "xmpp/iq/LeaveWorkspaceManager.h"

namespace xmpp::iq {

bool LeaveWorkspaceManager::handleStanza(const QDomElement& element)
{
    return take<LeaveWorkspaceIq>(element, &LeaveWorkspaceIq::isLeaveWorkspaceIq, Role::Answer, [this](const LeaveWorkspaceIq& iq) { emit leaveWorkspaceIqReceived(iq); });
}

} // namespace xmpp::iq
