#pragma once

#include "xmpp/iq/BoardDeletedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the BoardDeletedIq stanzas out of the incoming stream.
class BoardDeletedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &BoardDeletedIq::isBoardDeletedIq, Role::Event, &BoardDeletedManager::boardDeletedIqReceived);
    }

signals:
    void boardDeletedIqReceived(const xmpp::iq::BoardDeletedIq& boardDeletedIq);
};

} // namespace xmpp::iq
