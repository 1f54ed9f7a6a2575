#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "get-hub-jid": asks the hub server for another hub's full XMPP address. The answer repeats the
// element with "status" ("connected" or "not-connected"), "hub-jid" and the hub as "hub-info".
class GetHubJidIq : public KindIq<HubIq, GetHubJidIq>, public HubInfoField
{
public:
    GetHubJidIq()
        : KindIq("get-hub-jid", QXmppIq::Get)
    {
    }

    QString hubId() const { return m_hubId; }
    void setHubId(const QString& hubId) { m_hubId = hubId; }
    QString status() const { return m_status; }
    void setStatus(const QString& status) { m_status = status; }
    QString hubJid() const { return m_hubJid; }
    void setHubJid(const QString& hubJid) { m_hubJid = hubJid; }

    static bool isGetHubJidIq(const QDomElement& iq) { return isKind(iq, "get-hub-jid", {}); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("hub-id", self.m_hubId);
        io("status", self.m_status);
        io("hub-jid", self.m_hubJid);
        io(self.m_hubInfo);
    }

    QString m_hubId;
    QString m_status;
    QString m_hubJid;
};

} // namespace xmpp::iq
