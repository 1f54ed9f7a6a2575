#pragma once

#include "xmpp/iq/HubNameIq.h"

namespace xmpp::iq {

// "call-to-hub": the sender calls the addressee.
class CallToHubIq : public HubNameIq
{
public:
    CallToHubIq()
        : HubNameIq("call-to-hub")
    {
    }

    static bool isCallToHubIq(const QDomElement& iq) { return isKind(iq, "call-to-hub"); }
};

} // namespace xmpp::iq
