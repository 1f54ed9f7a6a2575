#pragma once

#include "xmpp/iq/IqReplies.h"

#include <QDomElement>
#include <QStringList>
#include <QXmppClientExtension.h>

namespace xmpp::iq {

// Base of the client extensions that pick the hub-to-hub kinds out of the incoming stream. Each
// kind's manager takes a stanza that passes its kind test, emits it parsed and answers a get or
// set with an empty result; which types go further is the client's decision.
class XMPPHubSignalingManager : public QXmppClientExtension
{
    Q_OBJECT

public:
    QStringList discoveryFeatures() const override;

protected:
    // The manager's whole stanza handling: received is its one signal.
    template <typename Manager, typename Iq>
    bool take(const QDomElement& element, bool (*isKind)(const QDomElement&), void (Manager::*received)(const Iq&))
    {
        if (element.tagName() != QLatin1String("iq") || !isKind(element))
            return false;
        Iq iq;
        iq.parse(element);
        replies::acknowledge(client(), iq);
        emit (static_cast<Manager*>(this)->*received)(iq);
        return true;
    }
};

} // namespace xmpp::iq
