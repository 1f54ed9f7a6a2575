#pragma once

#include "xmpp/iq/HubSignalingIq.h"

namespace xmpp::iq {

// "enable-camera": whether the sender's camera is on in the call.
class EnableCameraIq : public HubSignalingIq
{
public:
    EnableCameraIq();

    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }

    static bool isEnableCameraIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    bool m_enable = false;
};

} // namespace xmpp::iq
