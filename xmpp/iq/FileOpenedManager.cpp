#include "xmpp/iq/FileOpenedManager.h"

namespace xmpp::iq {

bool FileOpenedManager::handleStanza(const QDomElement& element)
{
    return take<FileOpenedIq>(element, &FileOpenedIq::isFileOpenedIq, Role::Event, [this](const FileOpenedIq& iq) { emit fileOpenedIqReceived(iq); });
}

} // namespace xmpp::iq
