#pragma once

#include "xmpp/iq/FilePreviewFailedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FilePreviewFailedIq stanzas out of the incoming stream.
class FilePreviewFailedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &FilePreviewFailedIq::isFilePreviewFailedIq, Role::Event, &FilePreviewFailedManager::filePreviewFailedIqReceived);
    }

signals:
    void filePreviewFailedIqReceived(const xmpp::iq::FilePreviewFailedIq& filePreviewFailedIq);
};

} // namespace xmpp::iq
