#pragma once

#include "xmpp/iq/GetHubJidIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the GetHubJidIq stanzas out of the incoming stream.
class GetHubJidManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &GetHubJidIq::isGetHubJidIq, Role::Answer, &GetHubJidManager::getHubJidIqReceived);
    }

signals:
    void getHubJidIqReceived(const xmpp::iq::GetHubJidIq& getHubJidIq);
};

} // namespace xmpp::iq
