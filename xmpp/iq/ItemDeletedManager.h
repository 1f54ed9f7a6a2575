#pragma once

#include "xmpp/iq/ItemDeletedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the ItemDeletedIq stanzas out of the incoming stream.
class ItemDeletedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &ItemDeletedIq::isItemDeletedIq, Role::Event, &ItemDeletedManager::itemDeletedIqReceived);
    }

signals:
    void itemDeletedIqReceived(const xmpp::iq::ItemDeletedIq& itemDeletedIq);
};

} // namespace xmpp::iq
