#pragma once

#include "xmpp/iq/HubNameIq.h"

namespace xmpp::iq {

// "call-accepted": the called hub answers.
class CallAcceptedIq : public HubNameIq
{
public:
    CallAcceptedIq()
        : HubNameIq("call-accepted")
    {
    }

    static bool isCallAcceptedIq(const QDomElement& iq) { return isKind(iq, "call-accepted"); }
};

} // namespace xmpp::iq
