#include "xmpp/iq/BoardThumbnailGeneratedManager.h"

namespace xmpp::iq {

bool BoardThumbnailGeneratedManager::handleStanza(const QDomElement& element)
{
    return take<BoardThumbnailGeneratedIq>(element, &BoardThumbnailGeneratedIq::isBoardThumbnailGeneratedIq, Role::Event, [this](const BoardThumbnailGeneratedIq& iq) { emit boardThumbnailGeneratedIqReceived(iq); });
}

} // namespace xmpp::iq
