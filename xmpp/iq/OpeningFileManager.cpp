#include "xmpp/iq/OpeningFileManager.h"

namespace xmpp::iq {

bool OpeningFileManager::handleStanza(const QDomElement& element)
{
    return take<OpeningFileIq>(element, &OpeningFileIq::isOpeningFileIq, [this](const OpeningFileIq& iq) { emit openingFileIqReceived(iq); });
}

} // namespace xmpp::iq
