#pragma once

#include "xmpp/iq/FileDeletedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FileDeletedIq stanzas out of the incoming stream.
class FileDeletedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &FileDeletedIq::isFileDeletedIq, Role::Event, &FileDeletedManager::fileDeletedIqReceived);
    }

signals:
    void fileDeletedIqReceived(const xmpp::iq::FileDeletedIq& fileDeletedIq);
};

} // namespace xmpp::iq
