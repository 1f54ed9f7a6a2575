#pragma once

#include "xmpp/iq/HubNameIq.h"

namespace xmpp::iq {

// "close-call": the call ends, or the caller gives up before an answer.
class CloseCallIq : public HubNameIq
{
public:
    CloseCallIq()
        : HubNameIq("close-call")
    {
    }

    static bool isCloseCallIq(const QDomElement& iq) { return isKind(iq, "close-call"); }
};

} // namespace xmpp::iq
