#pragma once

#include "xmpp/iq/IqReplies.h"

#include <QDomElement>
#include <QStringList>
#include <QXmppClientExtension.h>
#include <QtDebug>

#include <functional>

namespace xmpp::iq {

// Base of the client extensions that pick the hub-server kinds out of the incoming stream.
// Stanzas of this family count only when they come from the hub server and have the type of
// their role: answers are results or errors, events are gets or sets. Anything else of a
// recognised kind is refused (an error answer for a get or set) and goes no further.
class XMPPHubManager : public QXmppClientExtension
{
    Q_OBJECT

public:
    QStringList discoveryFeatures() const override;

    // Tells whether a sender address is the hub server. Without one every sender counts (a
    // manager on its own); the client always sets one.
    void setHubServerCheck(std::function<bool(const QString&)> isHubServer);

protected:
    enum class Role { Answer, Event };

    bool admits(const QXmppIq& iq, Role role) const;

    template <typename Iq, typename Emit>
    bool take(const QDomElement& element, bool (*isKind)(const QDomElement&), Role role, Emit emitParsed)
    {
        if (element.tagName() != QLatin1String("iq") || !isKind(element))
            return false;
        Iq iq;
        iq.parse(element);
        if (!admits(iq, role)) {
            replies::refuse(client(), iq);
            return true;
        }
        replies::acknowledge(client(), iq);
        emitParsed(iq);
        return true;
    }

private:
    std::function<bool(const QString&)> m_isHubServer;
};

} // namespace xmpp::iq
