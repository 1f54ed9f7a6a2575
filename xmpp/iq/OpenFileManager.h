#pragma once

#include "xmpp/iq/OpenFileIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the OpenFileIq stanzas out of the incoming stream.
class OpenFileManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &OpenFileIq::isOpenFileIq, Role::Answer, &OpenFileManager::openFileIqReceived);
    }

signals:
    void openFileIqReceived(const xmpp::iq::OpenFileIq& openFileIq);
};

} // namespace xmpp::iq
