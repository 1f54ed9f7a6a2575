#pragma once

#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// "undo-redo-status": whether undo and redo are possible in a workspace now.
class UndoRedoStatusIq : public HubIq
{
public:
    UndoRedoStatusIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    bool undoEnabled() const { return m_undoEnabled; }
    void setUndoEnabled(bool undoEnabled) { m_undoEnabled = undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }
    void setRedoEnabled(bool redoEnabled) { m_redoEnabled = redoEnabled; }

    static bool isUndoRedoStatusIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
};

} // namespace xmpp::iq
