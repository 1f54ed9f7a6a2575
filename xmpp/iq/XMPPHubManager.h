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

    // The manager's whole stanza handling: received is its one signal.
    template <typename Manager, typename Iq>
    bool take(const QDomElement& element, bool (*isKind)(const QDomElement&), Role role, void (Manager::*received)(const Iq&))
    {
        return _take<Iq>(element, isKind, role, [this, received](const Iq& iq) { emit (static_cast<Manager*>(this)->*received)(iq); });
    }

    // An item event, or its plural form (Batch), which goes on as one item event per item, in
    // document order.
    template <typename Batch, typename Manager, typename Iq>
    bool takeItems(const QDomElement& element, bool (*isItem)(const QDomElement&), bool (*isBatch)(const QDomElement&),
                   void (Manager::*received)(const Iq&))
    {
        if (take(element, isItem, Role::Event, received))
            return true;
        return _take<Batch>(element, isBatch, Role::Event, [this, received](const Batch& batch) {
            for (const auto& item : batch.items()) {
                Iq single;
                single.setInfo(item);
                emit (static_cast<Manager*>(this)->*received)(single);
            }
        });
    }

private:
    template <typename Iq, typename Emit>
    bool _take(const QDomElement& element, bool (*isKind)(const QDomElement&), Role role, Emit emitParsed)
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

    std::function<bool(const QString&)> m_isHubServer;
};

} // namespace xmpp::iq
