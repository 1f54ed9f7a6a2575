#pragma once

#include "xmpp/iq/JoinWorkspaceIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the JoinWorkspaceIq stanzas out of the incoming stream.
class JoinWorkspaceManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &JoinWorkspaceIq::isJoinWorkspaceIq, Role::Answer, &JoinWorkspaceManager::joinWorkspaceIqReceived);
    }

signals:
    void joinWorkspaceIqReceived(const xmpp::iq::JoinWorkspaceIq& joinWorkspaceIq);
};

} // namespace xmpp::iq
