#pragma once

#include "xmpp/iq/UndoRedoStatusIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes the UndoRedoStatusIq stanzas out of the incoming stream.
class UndoRedoStatusManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &UndoRedoStatusIq::isUndoRedoStatusIq, Role::Event, &UndoRedoStatusManager::undoRedoStatusIqReceived);
    }

signals:
    void undoRedoStatusIqReceived(const xmpp::iq::UndoRedoStatusIq& undoRedoStatusIq);
};

} // namespace xmpp::iq
