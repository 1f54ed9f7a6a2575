#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "undo-redo-status": whether undo and redo are possible in a workspace now.
class UndoRedoStatusIq : public KindIq<HubIq, UndoRedoStatusIq>, public WorkspaceIdField
{
public:
    UndoRedoStatusIq()
        : KindIq("undo-redo-status")
    {
    }

    bool undoEnabled() const { return m_undoEnabled; }
    void setUndoEnabled(bool undoEnabled) { m_undoEnabled = undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }
    void setRedoEnabled(bool redoEnabled) { m_redoEnabled = redoEnabled; }

    static bool isUndoRedoStatusIq(const QDomElement& iq)
    {
        return isKind(iq, "undo-redo-status", { "workspace-id", "undo-enabled", "redo-enabled" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("undo-enabled", self.m_undoEnabled);
        io("redo-enabled", self.m_redoEnabled);
    }

    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
};

} // namespace xmpp::iq
