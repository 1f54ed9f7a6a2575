#pragma once

#include "xmpp/iq/FileReplacedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FileReplacedIq stanzas out of the incoming stream.
class FileReplacedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &FileReplacedIq::isFileReplacedIq, Role::Event, &FileReplacedManager::fileReplacedIqReceived);
    }

signals:
    void fileReplacedIqReceived(const xmpp::iq::FileReplacedIq& fileReplacedIq);
};

} // namespace xmpp::iq
