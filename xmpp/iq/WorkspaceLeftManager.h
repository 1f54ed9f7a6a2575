#pragma once

#include "xmpp/iq/WorkspaceLeftIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the WorkspaceLeftIq stanzas out of the incoming stream.
class WorkspaceLeftManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &WorkspaceLeftIq::isWorkspaceLeftIq, Role::Event, &WorkspaceLeftManager::workspaceLeftIqReceived);
    }

signals:
    void workspaceLeftIqReceived(const xmpp::iq::WorkspaceLeftIq& workspaceLeftIq);
};

} // namespace xmpp::iq
