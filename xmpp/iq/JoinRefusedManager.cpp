#include "xmpp/iq/JoinRefusedManager.h"

namespace xmpp::iq {

bool JoinRefusedManager::handleStanza(const QDomElement& element)
{
    return take<JoinRefusedIq>(element, &JoinRefusedIq::isJoinRefusedIq, [this](const JoinRefusedIq& iq) { emit joinRefusedIqReceived(iq); });
}

} // namespace xmpp::iq
