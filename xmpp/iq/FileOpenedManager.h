#pragma once

#include "xmpp/iq/FileOpenedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FileOpenedIq stanzas out of the incoming stream.
class FileOpenedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &FileOpenedIq::isFileOpenedIq, Role::Event, &FileOpenedManager::fileOpenedIqReceived);
    }

signals:
    void fileOpenedIqReceived(const xmpp::iq::FileOpenedIq& fileOpenedIq);
};

} // namespace xmpp::iq
