#include "xmpp/iq/FileReplacedManager.h"

namespace xmpp::iq {

bool FileReplacedManager::handleStanza(const QDomElement& element)
{
    return take<FileReplacedIq>(element, &FileReplacedIq::isFileReplacedIq, Role::Event, [this](const FileReplacedIq& iq) { emit fileReplacedIqReceived(iq); });
}

} // namespace xmpp::iq
