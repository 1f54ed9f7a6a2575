#pragma once

#include "xmpp/iq/InviteToFileIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the InviteToFileIq stanzas out of the incoming stream.
class InviteToFileManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &InviteToFileIq::isInviteToFileIq, &InviteToFileManager::inviteToFileIqReceived);
    }

signals:
    void inviteToFileIqReceived(const xmpp::iq::InviteToFileIq& inviteToFileIq);
};

} // namespace xmpp::iq
