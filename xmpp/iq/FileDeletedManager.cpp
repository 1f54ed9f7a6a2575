#include "xmpp/iq/FileDeletedManager.h"

namespace xmpp::iq {

bool FileDeletedManager::handleStanza(const QDomElement& element)
{
    return take<FileDeletedIq>(element, &FileDeletedIq::isFileDeletedIq, Role::Event, [this](const FileDeletedIq& iq) { emit fileDeletedIqReceived(iq); });
}

} // namespace xmpp::iq
