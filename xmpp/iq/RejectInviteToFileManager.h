#pragma once

#include "xmpp/iq/RejectInviteToFileIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the RejectInviteToFileIq stanzas out of the incoming stream.
class RejectInviteToFileManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &RejectInviteToFileIq::isRejectInviteToFileIq, &RejectInviteToFileManager::rejectInviteToFileIqReceived);
    }

signals:
    void rejectInviteToFileIqReceived(const xmpp::iq::RejectInviteToFileIq& rejectInviteToFileIq);
};

} // namespace xmpp::iq
