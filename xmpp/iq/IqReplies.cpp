#include "xmpp/iq/IqReplies.h"

#include <QXmppClient.h>

namespace xmpp::iq::replies {

namespace {

bool isRequest(const QXmppIq& iq)
{
    return iq.type() == QXmppIq::Get || iq.type() == QXmppIq::Set;
}

} // namespace

void acknowledge(QXmppClient* client, const QXmppIq& iq)
{
    if (!client || !isRequest(iq))
        return;
    QXmppIq result(QXmppIq::Result);
    result.setId(iq.id());
    result.setTo(iq.from());
    client->sendPacket(result);
}

void refuse(QXmppClient* client, const QXmppIq& iq)
{
    if (!client || !isRequest(iq))
        return;
    QXmppIq error(QXmppIq::Error);
    error.setId(iq.id());
    error.setTo(iq.from());
    error.setError(QXmppStanza::Error(QXmppStanza::Error::Cancel, QXmppStanza::Error::Forbidden));
    client->sendPacket(error);
}

} // namespace xmpp::iq::replies
