#pragma once

#include "xmpp/iq/LeaveFilePresentationIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the LeaveFilePresentationIq stanzas out of the incoming stream.
class LeaveFilePresentationManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &LeaveFilePresentationIq::isLeaveFilePresentationIq, &LeaveFilePresentationManager::leaveFilePresentationIqReceived);
    }

signals:
    void leaveFilePresentationIqReceived(const xmpp::iq::LeaveFilePresentationIq& leaveFilePresentationIq);
};

} // namespace xmpp::iq
