#pragma once

#include "xmpp/iq/HubSignalingIq.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "enable-camera": whether the sender's camera is on in the call.
class EnableCameraIq : public KindIq<HubSignalingIq, EnableCameraIq>
{
public:
    EnableCameraIq()
        : KindIq("enable-camera")
    {
    }

    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }

    static bool isEnableCameraIq(const QDomElement& iq) { return isKind(iq, "enable-camera", { "enable" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("enable", self.m_enable);
    }

    bool m_enable = false;
};

} // namespace xmpp::iq
