#pragma once

#include <QDateTime>
#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>
#include <QXmppIq.h>

#include <initializer_list>

namespace xmpp::iq {

// Base of the stanzas exchanged with the hub server: an "iq" holding the "hub" wrapper ("ts")
// around one element of the kind.
class HubIq : public QXmppIq
{
public:
    HubIq(QXmppIq::Type type, const QDateTime& timestamp);

    QDateTime ts() const { return m_ts; }
    void setTs(const QDateTime& ts) { m_ts = ts; }

    // The first "hub" child of the "iq" is in our namespace and has "ts".
    static bool isHubIq(const QDomElement& iq);
    // Reads "ts" of the first "hub" child; false without one.
    bool parseWrapper(const QDomElement& iq);
    // Opens the wrapper; the kind's writer closes it.
    void writeWrapperStart(QXmlStreamWriter* writer) const;

protected:
    // The wrapper alone: the writer of the kinds this hub never sends.
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

    // The kind test every subclass shares: the wrapper test, then the first element of the kind
    // inside the wrapper with every attribute and child named.
    static bool isKind(const QDomElement& iq, const char* element, std::initializer_list<const char*> requiredAttributes,
                       std::initializer_list<const char*> requiredChildren = {});
    static QDomElement kindElement(const QDomElement& iq, const char* element);

private:
    QDateTime m_ts;
};

} // namespace xmpp::iq
