#pragma once

#include "xmpp/iq/CloseBoardIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the CloseBoardIq stanzas out of the incoming stream.
class CloseBoardManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CloseBoardIq::isCloseBoardIq, Role::Answer, &CloseBoardManager::closeBoardIqReceived);
    }

signals:
    void closeBoardIqReceived(const xmpp::iq::CloseBoardIq& closeBoardIq);
};

} // namespace xmpp::iq
