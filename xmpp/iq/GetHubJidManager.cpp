#include "xmpp/iq/GetHubJidManager.h"

namespace xmpp::iq {

bool GetHubJidManager::handleStanza(const QDomElement& element)
{
    return take<GetHubJidIq>(element, &GetHubJidIq::isGetHubJidIq, Role::Answer, [this](const GetHubJidIq& iq) { emit getHubJidIqReceived(iq); });
}

} // namespace xmpp::iq
