#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// "board-thumbnail-generated": a new thumbnail picture of a board is at "url". Never sent by a hub,
// so it keeps the wrapper-only writer.
class BoardThumbnailGeneratedIq : public HubIq
{
public:
    BoardThumbnailGeneratedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isBoardThumbnailGeneratedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;

private:
    QString m_workspaceId;
    QString m_boardId;
    QString m_url;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
