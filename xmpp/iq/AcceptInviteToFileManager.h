#pragma once

#include "xmpp/iq/AcceptInviteToFileIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the AcceptInviteToFileIq stanzas out of the incoming stream.
class AcceptInviteToFileManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &AcceptInviteToFileIq::isAcceptInviteToFileIq, &AcceptInviteToFileManager::acceptInviteToFileIqReceived);
    }

signals:
    void acceptInviteToFileIqReceived(const xmpp::iq::AcceptInviteToFileIq& acceptInviteToFileIq);
};

} // namespace xmpp::iq
