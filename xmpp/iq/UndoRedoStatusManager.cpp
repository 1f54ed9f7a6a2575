#include "xmpp/iq/UndoRedoStatusManager.h"

namespace xmpp::iq {

bool UndoRedoStatusManager::handleStanza(const QDomElement& element)
{
    return take<UndoRedoStatusIq>(element, &UndoRedoStatusIq::isUndoRedoStatusIq, Role::Event, [this](const UndoRedoStatusIq& iq) { emit undoRedoStatusIqReceived(iq); });
}

} // namespace xmpp::iq
