#include "xmpp/iq/CancelInviteToFileManager.h"

namespace xmpp::iq {

bool CancelInviteToFileManager::handleStanza(const QDomElement& element)
{
    return take<CancelInviteToFileIq>(element, &CancelInviteToFileIq::isCancelInviteToFileIq, [this](const CancelInviteToFileIq& iq) { emit cancelInviteToFileIqReceived(iq); });
}

} // namespace xmpp::iq
