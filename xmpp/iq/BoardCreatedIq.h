#pragma once

#include "xmpp/iq/BoardOrder.h"
#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

#include <QList>

namespace xmpp::iq {

// "board-created": a new board with the order of all boards in "boards". Never sent by a hub, so
// it keeps the wrapper-only writer.
class BoardCreatedIq : public HubIq
{
public:
    BoardCreatedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QString boardName() const { return m_boardName; }
    void setBoardName(const QString& boardName) { m_boardName = boardName; }
    QList<BoardOrder> boards() const { return m_boards; }
    void setBoards(const QList<BoardOrder>& boards) { m_boards = boards; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isBoardCreatedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;

private:
    QString m_workspaceId;
    QString m_boardId;
    QString m_boardName;
    QList<BoardOrder> m_boards;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
