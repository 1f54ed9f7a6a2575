#pragma once

#include "xmpp/iq/HubSignalingIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The hub-to-hub refusals: the sender's hub name and a decimal reason code. "join-refused"
// writes the code first, the others the name first.
class RefusalIq : public KindIq<HubSignalingIq, RefusalIq>, public HubNameField
{
public:
    int code() const { return m_code; }
    void setCode(int code) { m_code = code; }

protected:
    enum class Order { CodeFirst, NameFirst };
    RefusalIq(const char* element, Order order)
        : KindIq(element)
        , m_order(order)
    {
    }

    static bool isKind(const QDomElement& iq, const char* element) { return HubSignalingIq::isKind(iq, element, { "hub-name", "code" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        if (self.m_order == Order::CodeFirst)
            io("code", self.m_code);
        io("hub-name", self.m_hubName);
        if (self.m_order == Order::NameFirst)
            io("code", self.m_code);
    }

    Order m_order;
    int m_code = 0;
};

} // namespace xmpp::iq
