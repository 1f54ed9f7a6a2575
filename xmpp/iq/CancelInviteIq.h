#pragma once

#include "xmpp/iq/HubNameIq.h"

namespace xmpp::iq {

// "cancel-invite": the sender withdraws its invitation.
class CancelInviteIq : public HubNameIq
{
public:
    CancelInviteIq()
        : HubNameIq("cancel-invite")
    {
    }

    static bool isCancelInviteIq(const QDomElement& iq) { return isKind(iq, "cancel-invite"); }
};

} // namespace xmpp::iq
