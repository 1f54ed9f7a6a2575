#pragma once

#include "xmpp/iq/OpeningFileIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the OpeningFileIq stanzas out of the incoming stream.
class OpeningFileManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &OpeningFileIq::isOpeningFileIq, &OpeningFileManager::openingFileIqReceived);
    }

signals:
    void openingFileIqReceived(const xmpp::iq::OpeningFileIq& openingFileIq);
};

} // namespace xmpp::iq
