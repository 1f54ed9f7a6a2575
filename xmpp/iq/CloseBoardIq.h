#pragma once

#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// "close-board": this hub closes a board; the answer repeats the element.
class CloseBoardIq : public HubIq
{
public:
    CloseBoardIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }

    static bool isCloseBoardIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    QString m_boardId;
};

} // namespace xmpp::iq
