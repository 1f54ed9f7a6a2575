#include "xmpp/iq/FilePreviewUpdatedManager.h"

namespace xmpp::iq {

bool FilePreviewUpdatedManager::handleStanza(const QDomElement& element)
{
    return take<FilePreviewUpdatedIq>(element, &FilePreviewUpdatedIq::isFilePreviewUpdatedIq, Role::Event, [this](const FilePreviewUpdatedIq& iq) { emit filePreviewUpdatedIqReceived(iq); });
}

} // namespace xmpp::iq
