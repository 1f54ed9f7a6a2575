#include "xmpp/iq/AcceptInviteToFileManager.h"

namespace xmpp::iq {

bool AcceptInviteToFileManager::handleStanza(const QDomElement& element)
{
    return take<AcceptInviteToFileIq>(element, &AcceptInviteToFileIq::isAcceptInviteToFileIq, [this](const AcceptInviteToFileIq& iq) { emit acceptInviteToFileIqReceived(iq); });
}

} // namespace xmpp::iq
