#pragma once

#include "xmpp/iq/LeaveWorkspaceIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the LeaveWorkspaceIq stanzas out of the incoming stream.
class LeaveWorkspaceManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &LeaveWorkspaceIq::isLeaveWorkspaceIq, Role::Answer, &LeaveWorkspaceManager::leaveWorkspaceIqReceived);
    }

signals:
    void leaveWorkspaceIqReceived(const xmpp::iq::LeaveWorkspaceIq& leaveWorkspaceIq);
};

} // namespace xmpp::iq
