#pragma once

#include "xmpp/iq/CancelInviteToFileIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the CancelInviteToFileIq stanzas out of the incoming stream.
class CancelInviteToFileManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CancelInviteToFileIq::isCancelInviteToFileIq, &CancelInviteToFileManager::cancelInviteToFileIqReceived);
    }

signals:
    void cancelInviteToFileIqReceived(const xmpp::iq::CancelInviteToFileIq& cancelInviteToFileIq);
};

} // namespace xmpp::iq
