#pragma once

#include "xmpp/iq/RefusalIq.h"

namespace xmpp::iq {

// "invite-refused": the invited hub declines, with a reason code.
class InviteRefusedIq : public RefusalIq
{
public:
    InviteRefusedIq()
        : RefusalIq("invite-refused", Order::NameFirst)
    {
    }

    static bool isInviteRefusedIq(const QDomElement& iq) { return isKind(iq, "invite-refused"); }
};

} // namespace xmpp::iq
