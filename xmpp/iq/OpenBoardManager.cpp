#include "xmpp/iq/OpenBoardManager.h"

namespace xmpp::iq {

bool OpenBoardManager::handleStanza(const QDomElement& element)
{
    return take<OpenBoardIq>(element, &OpenBoardIq::isOpenBoardIq, Role::Answer, [this](const OpenBoardIq& iq) { emit openBoardIqReceived(iq); });
}

} // namespace xmpp::iq
