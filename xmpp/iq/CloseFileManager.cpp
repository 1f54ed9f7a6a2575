#include "xmpp/iq/CloseFileManager.h"

namespace xmpp::iq {

bool CloseFileManager::handleStanza(const QDomElement& element)
{
    return take<CloseFileIq>(element, &CloseFileIq::isCloseFileIq, Role::Answer, [this](const CloseFileIq& iq) { emit closeFileIqReceived(iq); });
}

} // namespace xmpp::iq
