#pragma once

#include <QXmppIq.h>

class QXmppClient;

// Every IQ of type get or set needs an answer: an empty result when this hub took it, an error
// when it refused it. Results and errors are never answered.
namespace xmpp::iq::replies {

void acknowledge(QXmppClient* client, const QXmppIq& iq);
void refuse(QXmppClient* client, const QXmppIq& iq);

} // namespace xmpp::iq::replies
