#pragma once

#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// "leave-workspace": this hub leaves a workspace; the answer repeats the element.
class LeaveWorkspaceIq : public HubIq
{
public:
    LeaveWorkspaceIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }

    static bool isLeaveWorkspaceIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
};

} // namespace xmpp::iq
