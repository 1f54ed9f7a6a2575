#pragma once

#include "xmpp/iq/BoardsOrderIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the BoardsOrderIq stanzas out of the incoming stream.
class BoardsOrderManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &BoardsOrderIq::isBoardsOrderIq, Role::Event, &BoardsOrderManager::boardsOrderIqReceived);
    }

signals:
    void boardsOrderIqReceived(const xmpp::iq::BoardsOrderIq& boardsOrderIq);
};

} // namespace xmpp::iq
