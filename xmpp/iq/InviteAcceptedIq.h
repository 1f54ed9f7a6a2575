#pragma once

#include "xmpp/iq/HubNameIq.h"

namespace xmpp::iq {

// "invite-accepted": the invited hub accepts.
class InviteAcceptedIq : public HubNameIq
{
public:
    InviteAcceptedIq()
        : HubNameIq("invite-accepted")
    {
    }

    static bool isInviteAcceptedIq(const QDomElement& iq) { return isKind(iq, "invite-accepted"); }
};

} // namespace xmpp::iq
