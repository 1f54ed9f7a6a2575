#include "xmpp/iq/StopFilePresentationManager.h"

namespace xmpp::iq {

bool StopFilePresentationManager::handleStanza(const QDomElement& element)
{
    return take<StopFilePresentationIq>(element, &StopFilePresentationIq::isStopFilePresentationIq, [this](const StopFilePresentationIq& iq) { emit stopFilePresentationIqReceived(iq); });
}

} // namespace xmpp::iq
