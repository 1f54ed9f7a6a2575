#pragma once

#include "xmpp/iq/OpenWorkspaceIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the OpenWorkspaceIq stanzas out of the incoming stream.
class OpenWorkspaceManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &OpenWorkspaceIq::isOpenWorkspaceIq, Role::Answer, &OpenWorkspaceManager::openWorkspaceIqReceived);
    }

signals:
    void openWorkspaceIqReceived(const xmpp::iq::OpenWorkspaceIq& openWorkspaceIq);
};

} // namespace xmpp::iq
