#pragma once

#include "xmpp/iq/FileCreatedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FileCreatedIq stanzas out of the incoming stream.
class FileCreatedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &FileCreatedIq::isFileCreatedIq, Role::Event, &FileCreatedManager::fileCreatedIqReceived);
    }

signals:
    void fileCreatedIqReceived(const xmpp::iq::FileCreatedIq& fileCreatedIq);
};

} // namespace xmpp::iq
