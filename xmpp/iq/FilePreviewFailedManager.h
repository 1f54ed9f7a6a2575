#pragma once

#include "xmpp/iq/FilePreviewFailedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the FilePreviewFailedIq stanzas out of the incoming stream.
class FilePreviewFailedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override;

signals:
    void filePreviewFailedIqReceived(const xmpp::iq::FilePreviewFailedIq& filePreviewFailedIq);
};

} // namespace xmpp::iq
