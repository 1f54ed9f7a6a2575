#pragma once

#include "xmpp/iq/CallRefusedIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the CallRefusedIq stanzas out of the incoming stream.
class CallRefusedManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CallRefusedIq::isCallRefusedIq, &CallRefusedManager::callRefusedIqReceived);
    }

signals:
    void callRefusedIqReceived(const xmpp::iq::CallRefusedIq& callRefusedIq);
};

} // namespace xmpp::iq
