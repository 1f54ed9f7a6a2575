#include "xmpp/iq/FileClosedManager.h"

namespace xmpp::iq {

bool FileClosedManager::handleStanza(const QDomElement& element)
{
    return take<FileClosedIq>(element, &FileClosedIq::isFileClosedIq, Role::Event, [this](const FileClosedIq& iq) { emit fileClosedIqReceived(iq); });
}

} // namespace xmpp::iq
