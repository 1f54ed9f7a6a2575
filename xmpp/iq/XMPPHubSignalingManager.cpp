#include "xmpp/iq/XMPPHubSignalingManager.h"

#include "xmpp/XMPPConstants.h"

namespace xmpp::iq {

QStringList XMPPHubSignalingManager::discoveryFeatures() const
{
    return { QString::fromLatin1(kHubSignalingNamespace) };
}

} // namespace xmpp::iq
