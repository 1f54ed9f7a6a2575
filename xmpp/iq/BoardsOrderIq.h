#pragma once

#include "xmpp/iq/BoardOrder.h"
#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

#include <QList>

namespace xmpp::iq {

// "boards-order-updated": the new order of a workspace's boards, on behalf of the hub in
// "hub-info". Never sent by a hub, so it keeps the wrapper-only writer.
class BoardsOrderIq : public HubIq
{
public:
    BoardsOrderIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QList<BoardOrder> boards() const { return m_boards; }
    void setBoards(const QList<BoardOrder>& boards) { m_boards = boards; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isBoardsOrderIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;

private:
    QString m_workspaceId;
    QList<BoardOrder> m_boards;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
