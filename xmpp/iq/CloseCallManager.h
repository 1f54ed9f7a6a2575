#pragma once

#include "xmpp/iq/CloseCallIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the CloseCallIq stanzas out of the incoming stream.
class CloseCallManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CloseCallIq::isCloseCallIq, &CloseCallManager::closeCallIqReceived);
    }

signals:
    void closeCallIqReceived(const xmpp::iq::CloseCallIq& closeCallIq);
};

} // namespace xmpp::iq
