#pragma once

#include "xmpp/iq/HubNameIq.h"

namespace xmpp::iq {

// "join-to-hub": the sender asks to join the addressee's open workspace.
class JoinToHubIq : public HubNameIq
{
public:
    JoinToHubIq()
        : HubNameIq("join-to-hub")
    {
    }

    static bool isJoinToHubIq(const QDomElement& iq) { return isKind(iq, "join-to-hub"); }
};

} // namespace xmpp::iq
