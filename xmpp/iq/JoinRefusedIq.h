#pragma once

#include "xmpp/iq/RefusalIq.h"

namespace xmpp::iq {

// "join-refused": the addressee of a join request refuses, with a reason code.
class JoinRefusedIq : public RefusalIq
{
public:
    JoinRefusedIq()
        : RefusalIq("join-refused", Order::CodeFirst)
    {
    }

    static bool isJoinRefusedIq(const QDomElement& iq) { return isKind(iq, "join-refused"); }
};

} // namespace xmpp::iq
