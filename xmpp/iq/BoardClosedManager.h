#pragma once

#include "xmpp/iq/BoardClosedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the BoardClosedIq stanzas out of the incoming stream.
class BoardClosedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &BoardClosedIq::isBoardClosedIq, Role::Event, &BoardClosedManager::boardClosedIqReceived);
    }

signals:
    void boardClosedIqReceived(const xmpp::iq::BoardClosedIq& boardClosedIq);
};

} // namespace xmpp::iq
