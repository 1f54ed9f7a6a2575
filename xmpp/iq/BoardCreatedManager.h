#pragma once

#include "xmpp/iq/BoardCreatedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the BoardCreatedIq stanzas out of the incoming stream.
class BoardCreatedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &BoardCreatedIq::isBoardCreatedIq, Role::Event, &BoardCreatedManager::boardCreatedIqReceived);
    }

signals:
    void boardCreatedIqReceived(const xmpp::iq::BoardCreatedIq& boardCreatedIq);
};

} // namespace xmpp::iq
