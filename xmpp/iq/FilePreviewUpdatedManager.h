#pragma once

#include "xmpp/iq/FilePreviewUpdatedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FilePreviewUpdatedIq stanzas out of the incoming stream.
class FilePreviewUpdatedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &FilePreviewUpdatedIq::isFilePreviewUpdatedIq, Role::Event, &FilePreviewUpdatedManager::filePreviewUpdatedIqReceived);
    }

signals:
    void filePreviewUpdatedIqReceived(const xmpp::iq::FilePreviewUpdatedIq& filePreviewUpdatedIq);
};

} // namespace xmpp::iq
