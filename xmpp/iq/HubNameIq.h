#pragma once

#include "xmpp/iq/HubSignalingIq.h"

namespace xmpp::iq {

// The hub-to-hub kinds whose element carries only the sender's hub name ("hub-name").
class HubNameIq : public HubSignalingIq
{
public:
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName) { m_hubName = hubName; }

protected:
    explicit HubNameIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    QString m_hubName;
};

} // namespace xmpp::iq
