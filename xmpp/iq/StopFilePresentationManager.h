#pragma once

#include "xmpp/iq/StopFilePresentationIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the StopFilePresentationIq stanzas out of the incoming stream.
class StopFilePresentationManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &StopFilePresentationIq::isStopFilePresentationIq, &StopFilePresentationManager::stopFilePresentationIqReceived);
    }

signals:
    void stopFilePresentationIqReceived(const xmpp::iq::StopFilePresentationIq& stopFilePresentationIq);
};

} // namespace xmpp::iq
