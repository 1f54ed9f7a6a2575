#pragma once

#include "xmpp/iq/BoardNameChangedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the BoardNameChangedIq stanzas out of the incoming stream.
class BoardNameChangedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &BoardNameChangedIq::isBoardNameChangedIq, Role::Event, &BoardNameChangedManager::boardNameChangedIqReceived);
    }

signals:
    void boardNameChangedIqReceived(const xmpp::iq::BoardNameChangedIq& boardNameChangedIq);
};

} // namespace xmpp::iq
