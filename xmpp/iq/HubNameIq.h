#pragma once

#include "xmpp/iq/HubSignalingIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The hub-to-hub kinds whose element carries only the sender's hub name ("hub-name").
class HubNameIq : public KindIq<HubSignalingIq, HubNameIq>, public HubNameField
{
protected:
    using KindIq::KindIq;

    static bool isKind(const QDomElement& iq, const char* element) { return HubSignalingIq::isKind(iq, element, { "hub-name" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("hub-name", self.m_hubName);
    }
};

} // namespace xmpp::iq
