#include "xmpp/iq/OpenFileManager.h"

namespace xmpp::iq {

bool OpenFileManager::handleStanza(const QDomElement& element)
{
    return take<OpenFileIq>(element, &OpenFileIq::isOpenFileIq, Role::Answer, [this](const OpenFileIq& iq) { emit openFileIqReceived(iq); });
}

} // namespace xmpp::iq
