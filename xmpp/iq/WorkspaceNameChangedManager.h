#pragma once

#include "xmpp/iq/WorkspaceNameChangedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the WorkspaceNameChangedIq stanzas out of the incoming stream.
class WorkspaceNameChangedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &WorkspaceNameChangedIq::isWorkspaceNameChangedIq, Role::Event, &WorkspaceNameChangedManager::workspaceNameChangedIqReceived);
    }

signals:
    void workspaceNameChangedIqReceived(const xmpp::iq::WorkspaceNameChangedIq& workspaceNameChangedIq);
};

} // namespace xmpp::iq
