#pragma once

#include "xmpp/iq/BoardOpenedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the BoardOpenedIq stanzas out of the incoming stream.
class BoardOpenedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &BoardOpenedIq::isBoardOpenedIq, Role::Event, &BoardOpenedManager::boardOpenedIqReceived);
    }

signals:
    void boardOpenedIqReceived(const xmpp::iq::BoardOpenedIq& boardOpenedIq);
};

} // namespace xmpp::iq
