#pragma once

#include "xmpp/iq/WorkspaceDeletedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the WorkspaceDeletedIq stanzas out of the incoming stream.
class WorkspaceDeletedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &WorkspaceDeletedIq::isWorkspaceDeletedIq, Role::Event, &WorkspaceDeletedManager::workspaceDeletedIqReceived);
    }

signals:
    void workspaceDeletedIqReceived(const xmpp::iq::WorkspaceDeletedIq& workspaceDeletedIq);
};

} // namespace xmpp::iq
