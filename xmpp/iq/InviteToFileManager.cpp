#include "xmpp/iq/InviteToFileManager.h"

namespace xmpp::iq {

bool InviteToFileManager::handleStanza(const QDomElement& element)
{
    return take<InviteToFileIq>(element, &InviteToFileIq::isInviteToFileIq, [this](const InviteToFileIq& iq) { emit inviteToFileIqReceived(iq); });
}

} // namespace xmpp::iq
