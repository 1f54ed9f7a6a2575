#include "xmpp/iq/HubIq.h"

#include "xmpp/XMPPConstants.h"
#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

namespace {
const QString kWrapper = QStringLiteral("hub");
}

HubIq::HubIq(QXmppIq::Type type, const QDateTime& timestamp)
    : QXmppIq(type)
    , m_ts(timestamp)
{
}

bool HubIq::isHubIq(const QDomElement& iq)
{
    const QDomElement wrapper = xml::child(iq, kWrapper);
    return !wrapper.isNull() && wrapper.namespaceURI() == QLatin1String(kHubNamespace)
        && wrapper.hasAttribute(QStringLiteral("ts"));
}

bool HubIq::parseWrapper(const QDomElement& iq)
{
    const QDomElement wrapper = xml::child(iq, kWrapper);
    if (wrapper.isNull())
        return false;
    m_ts = QDateTime::fromMSecsSinceEpoch(xml::toInt64(wrapper.attribute(QStringLiteral("ts"))), Qt::UTC);
    return true;
}

void HubIq::writeWrapperStart(QXmlStreamWriter* writer) const
{
    writer->writeStartElement(kWrapper);
    writer->writeDefaultNamespace(QLatin1String(kHubNamespace));
    writer->writeAttribute(QStringLiteral("ts"), QString::number(m_ts.toMSecsSinceEpoch()));
}

void HubIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeEndElement();
}

bool HubIq::isKind(const QDomElement& iq, const char* element, std::initializer_list<const char*> requiredAttributes,
                   std::initializer_list<const char*> requiredChildren)
{
    if (!isHubIq(iq))
        return false;
    const QDomElement kind = kindElement(iq, element);
    return xml::hasAttributes(kind, requiredAttributes) && xml::hasChildren(kind, requiredChildren);
}

QDomElement HubIq::kindElement(const QDomElement& iq, const char* element)
{
    return xml::kindElement(iq, kWrapper, QLatin1String(element));
}

} // namespace xmpp::iq
