#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

#include <QList>

namespace xmpp::iq {

// "open-board": this hub opens a board; the answer lists the hubs present on it in "presence".
class OpenBoardIq : public HubIq
{
public:
    OpenBoardIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    QList<HubInfo> presence() const { return m_presence; }
    void setPresence(const QList<HubInfo>& presence) { m_presence = presence; }

    static bool isOpenBoardIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    QString m_boardId;
    QList<HubInfo> m_presence;
};

} // namespace xmpp::iq
