#include "xmpp/iq/ClosingFileManager.h"

namespace xmpp::iq {

bool ClosingFileManager::handleStanza(const QDomElement& element)
{
    return take<ClosingFileIq>(element, &ClosingFileIq::isClosingFileIq, [this](const ClosingFileIq& iq) { emit closingFileIqReceived(iq); });
}

} // namespace xmpp::iq
