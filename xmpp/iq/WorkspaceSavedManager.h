#pragma once

#include "xmpp/iq/WorkspaceSavedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the WorkspaceSavedIq stanzas out of the incoming stream.
class WorkspaceSavedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &WorkspaceSavedIq::isWorkspaceSavedIq, Role::Event, &WorkspaceSavedManager::workspaceSavedIqReceived);
    }

signals:
    void workspaceSavedIqReceived(const xmpp::iq::WorkspaceSavedIq& workspaceSavedIq);
};

} // namespace xmpp::iq
