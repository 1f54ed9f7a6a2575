#pragma once

#include "xmpp/iq/StanzaFields.h"

#include <QDateTime>
#include <QDomElement>
#include <QXmlStreamWriter>
#include <QXmppIq.h>

namespace xmpp::iq {

// What a kind's object writes: its element with every field, or only the family's empty wrapper
// (the events this hub never sends).
enum class Written { Element, WrapperOnly };

// The reading and writing every kind of a stanza family (Family: HubIq or HubSignalingIq) does
// the same way: the wrapper, then the first element of the kind inside it, whose fields Fields
// lists once (StanzaFields.h). Fields is the class that holds them: the kind's own class, or the
// class of several kinds of the same fields, which passes each kind's element name on.
template <typename Family, typename Fields, Written written = Written::Element>
class KindIq : public Family
{
protected:
    explicit KindIq(const char* element, QXmppIq::Type type = QXmppIq::Set)
        : Family(type, QDateTime::currentDateTime())
        , m_element(element)
    {
    }

    void parseElementFromChild(const QDomElement& iq) override
    {
        if (!this->parseWrapper(iq))
            return;
        const QDomElement kind = Family::kindElement(iq, m_element);
        if (!kind.isNull())
            Fields::fields(static_cast<Fields&>(*this), xml::FieldReader(kind));
    }

    void toXmlElementFromChild(QXmlStreamWriter* writer) const override
    {
        if constexpr (written == Written::WrapperOnly) {
            Family::toXmlElementFromChild(writer);
        } else {
            this->writeWrapperStart(writer);
            writer->writeStartElement(QLatin1String(m_element));
            Fields::fields(static_cast<const Fields&>(*this), xml::FieldWriter(writer));
            writer->writeEndElement();
            writer->writeEndElement();
        }
    }

private:
    const char* m_element;
};

} // namespace xmpp::iq
