#include "xmpp/iq/EnableCameraManager.h"

namespace xmpp::iq {

bool EnableCameraManager::handleStanza(const QDomElement& element)
{
    return take<EnableCameraIq>(element, &EnableCameraIq::isEnableCameraIq, [this](const EnableCameraIq& iq) { emit enableCameraIqReceived(iq); });
}

} // namespace xmpp::iq
