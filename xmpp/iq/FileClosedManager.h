#pragma once

#include "xmpp/iq/FileClosedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FileClosedIq stanzas out of the incoming stream.
class FileClosedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &FileClosedIq::isFileClosedIq, Role::Event, &FileClosedManager::fileClosedIqReceived);
    }

signals:
    void fileClosedIqReceived(const xmpp::iq::FileClosedIq& fileClosedIq);
};

} // namespace xmpp::iq
