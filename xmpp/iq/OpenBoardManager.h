#pragma once

#include "xmpp/iq/OpenBoardIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the OpenBoardIq stanzas out of the incoming stream.
class OpenBoardManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &OpenBoardIq::isOpenBoardIq, Role::Answer, &OpenBoardManager::openBoardIqReceived);
    }

signals:
    void openBoardIqReceived(const xmpp::iq::OpenBoardIq& openBoardIq);
};

} // namespace xmpp::iq
