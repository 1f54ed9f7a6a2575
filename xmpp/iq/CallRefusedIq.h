#pragma once

#include "xmpp/iq/RefusalIq.h"

namespace xmpp::iq {

// "call-refused": the called hub declines, with a reason code.
class CallRefusedIq : public RefusalIq
{
public:
    CallRefusedIq()
        : RefusalIq("call-refused", Order::NameFirst)
    {
    }

    static bool isCallRefusedIq(const QDomElement& iq) { return isKind(iq, "call-refused"); }
};

} // namespace xmpp::iq
