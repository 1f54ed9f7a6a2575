#pragma once

#include "xmpp/iq/WorkspaceJoinedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the WorkspaceJoinedIq stanzas out of the incoming stream.
class WorkspaceJoinedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &WorkspaceJoinedIq::isWorkspaceJoinedIq, Role::Event, &WorkspaceJoinedManager::workspaceJoinedIqReceived);
    }

signals:
    void workspaceJoinedIqReceived(const xmpp::iq::WorkspaceJoinedIq& workspaceJoinedIq);
};

} // namespace xmpp::iq
