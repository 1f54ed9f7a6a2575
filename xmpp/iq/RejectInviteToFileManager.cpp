#include "xmpp/iq/RejectInviteToFileManager.h"

namespace xmpp::iq {

bool RejectInviteToFileManager::handleStanza(const QDomElement& element)
{
    return take<RejectInviteToFileIq>(element, &RejectInviteToFileIq::isRejectInviteToFileIq, [this](const RejectInviteToFileIq& iq) { emit rejectInviteToFileIqReceived(iq); });
}

} // namespace xmpp::iq
