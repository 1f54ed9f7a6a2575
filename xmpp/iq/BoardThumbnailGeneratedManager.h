#pragma once

#include "xmpp/iq/BoardThumbnailGeneratedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the BoardThumbnailGeneratedIq stanzas out of the incoming stream.
class BoardThumbnailGeneratedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &BoardThumbnailGeneratedIq::isBoardThumbnailGeneratedIq, Role::Event, &BoardThumbnailGeneratedManager::boardThumbnailGeneratedIqReceived);
    }

signals:
    void boardThumbnailGeneratedIqReceived(const xmpp::iq::BoardThumbnailGeneratedIq& boardThumbnailGeneratedIq);
};

} // namespace xmpp::iq
