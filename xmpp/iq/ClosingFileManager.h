#pragma once

#include "xmpp/iq/ClosingFileIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the ClosingFileIq stanzas out of the incoming stream.
class ClosingFileManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &ClosingFileIq::isClosingFileIq, &ClosingFileManager::closingFileIqReceived);
    }

signals:
    void closingFileIqReceived(const xmpp::iq::ClosingFileIq& closingFileIq);
};

} // namespace xmpp::iq
