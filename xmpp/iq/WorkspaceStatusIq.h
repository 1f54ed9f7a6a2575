#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The workspace requests whose answer carries a status: "open-workspace" and "join-workspace".
// The request holds the workspace id alone; the answer adds "status" and, for an open
// workspace of another hub, that hub as "hub-info".
class WorkspaceStatusIq : public KindIq<HubIq, WorkspaceStatusIq>,
                          public WorkspaceIdField, public HubInfoField
{
public:
    QString status() const { return m_status; }
    void setStatus(const QString& status) { m_status = status; }

protected:
    using KindIq::KindIq;

    static bool isKind(const QDomElement& iq, const char* element) { return HubIq::isKind(iq, element, { "workspace-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("status", self.m_status);
        io(self.m_hubInfo);
    }

    QString m_status;
};

} // namespace xmpp::iq
