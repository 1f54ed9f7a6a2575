#include "xmpp/iq/FilePreviewFailedManager.h"

namespace xmpp::iq {

bool FilePreviewFailedManager::handleStanza(const QDomElement& element)
{
    return take<FilePreviewFailedIq>(element, &FilePreviewFailedIq::isFilePreviewFailedIq, Role::Event, [this](const FilePreviewFailedIq& iq) { emit filePreviewFailedIqReceived(iq); });
}

} // namespace xmpp::iq
