#pragma once

#include "xmpp/iq/EnableCameraIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the EnableCameraIq stanzas out of the incoming stream.
class EnableCameraManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &EnableCameraIq::isEnableCameraIq, &EnableCameraManager::enableCameraIqReceived);
    }

signals:
    void enableCameraIqReceived(const xmpp::iq::EnableCameraIq& enableCameraIq);
};

} // namespace xmpp::iq
