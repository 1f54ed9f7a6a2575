#pragma once

#include "xmpp/iq/HubSignalingIq.h"

namespace xmpp::iq {

// The hub-to-hub refusals: the sender's hub name and a decimal reason code. "join-refused"
// writes the code first, the others the name first.
class RefusalIq : public HubSignalingIq
{
public:
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName) { m_hubName = hubName; }
    int code() const { return m_code; }
    void setCode(int code) { m_code = code; }

protected:
    enum class Order { CodeFirst, NameFirst };
    RefusalIq(const char* element, Order order);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    Order m_order;
    QString m_hubName;
    int m_code = 0;
};

} // namespace xmpp::iq
