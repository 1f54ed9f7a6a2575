#include "xmpp/iq/FileCreatedManager.h"

namespace xmpp::iq {

bool FileCreatedManager::handleStanza(const QDomElement& element)
{
    return take<FileCreatedIq>(element, &FileCreatedIq::isFileCreatedIq, Role::Event, [this](const FileCreatedIq& iq) { emit fileCreatedIqReceived(iq); });
}

} // namespace xmpp::iq
