#pragma once

#include <QDateTime>
#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>
#include <QXmppIq.h>

#include <initializer_list>

namespace xmpp::iq {

// Base of the stanzas one hub addresses to another: an "iq" holding the "hub-signaling" wrapper
// ("ts", and the sender's and the addressee's hub ids as "from" and "to") around one element of
// the kind.
class HubSignalingIq : public QXmppIq
{
public:
    HubSignalingIq(QXmppIq::Type type, const QDateTime& timestamp);

    QDateTime ts() const { return m_ts; }
    void setTs(const QDateTime& ts) { m_ts = ts; }
    QString fromHubId() const { return m_fromHubId; }
    void setFromHubId(const QString& hubId) { m_fromHubId = hubId; }
    QString toHubId() const { return m_toHubId; }
    void setToHubId(const QString& hubId) { m_toHubId = hubId; }

    // The first "hub-signaling" child of the "iq" is in our namespace and has "ts", "from" and "to".
    static bool isHubSignalingIq(const QDomElement& iq);
    // Reads "ts", "from" and "to" of the first "hub-signaling" child; false without one.
    bool parseWrapper(const QDomElement& iq);
    // Opens the wrapper; the kind's writer closes it.
    void writeWrapperStart(QXmlStreamWriter* writer) const;

protected:
    // The kind test every subclass shares: the wrapper test, then the first element of the kind
    // inside the wrapper with every attribute named.
    static bool isKind(const QDomElement& iq, const char* element, std::initializer_list<const char*> requiredAttributes);
    // The kind's element of a received stanza; null without one.
    static QDomElement kindElement(const QDomElement& iq, const char* element);

private:
    QDateTime m_ts;
    QString m_fromHubId;
    QString m_toHubId;
};

} // namespace xmpp::iq
