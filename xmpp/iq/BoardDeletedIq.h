#pragma once

#include "xmpp/iq/BoardOrder.h"
#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

#include <QList>

namespace xmpp::iq {

// "board-deleted": a board removed, with the order of the remaining boards in "boards". Never sent
// by a hub, so it keeps the wrapper-only writer.
class BoardDeletedIq : public HubIq
{
public:
    BoardDeletedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QList<BoardOrder> boards() const { return m_boards; }
    void setBoards(const QList<BoardOrder>& boards) { m_boards = boards; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isBoardDeletedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;

private:
    QString m_workspaceId;
    QString m_boardId;
    QList<BoardOrder> m_boards;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
