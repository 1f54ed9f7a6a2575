#pragma once

#include "xmpp/iq/HubNameIq.h"

namespace xmpp::iq {

// "cancel-join": the sender withdraws its join request.
class CancelJoinIq : public HubNameIq
{
public:
    CancelJoinIq()
        : HubNameIq("cancel-join")
    {
    }

    static bool isCancelJoinIq(const QDomElement& iq) { return isKind(iq, "cancel-join"); }
};

} // namespace xmpp::iq
