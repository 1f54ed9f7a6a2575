#pragma once

#include "xmpp/iq/CloseFileIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the CloseFileIq stanzas out of the incoming stream.
class CloseFileManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CloseFileIq::isCloseFileIq, Role::Answer, &CloseFileManager::closeFileIqReceived);
    }

signals:
    void closeFileIqReceived(const xmpp::iq::CloseFileIq& closeFileIq);
};

} // namespace xmpp::iq
