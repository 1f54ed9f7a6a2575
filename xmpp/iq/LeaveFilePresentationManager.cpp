#include "xmpp/iq/LeaveFilePresentationManager.h"

namespace xmpp::iq {

bool LeaveFilePresentationManager::handleStanza(const QDomElement& element)
{
    return take<LeaveFilePresentationIq>(element, &LeaveFilePresentationIq::isLeaveFilePresentationIq, [this](const LeaveFilePresentationIq& iq) { emit leaveFilePresentationIqReceived(iq); });
}

} // namespace xmpp::iq
