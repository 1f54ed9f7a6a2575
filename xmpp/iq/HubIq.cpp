#include "xmpp/iq/HubIq.h"

#include "xmpp/XMPPConstants.h"
#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

namespace {
const QString kHubWrapper = QStringLiteral("hub");
}

HubIq::HubIq(QXmppIq::Type type, const QDateTime& timestamp)
    : QXmppIq(type)
    , m_ts(timestamp)
{
}

bool HubIq::isHubIq(const QDomElement& iq)
{
    return xml::isWrapper(iq, kHubWrapper, kHubNamespace, { "ts" });
}

bool HubIq::parseWrapper(const QDomElement& iq)
{
    const QDomElement wrapper = xml::child(iq, kHubWrapper);
    if (wrapper.isNull())
        return false;
    m_ts = xml::toTimestamp(wrapper.attribute(QStringLiteral("ts")));
    return true;
}

void HubIq::writeWrapperStart(QXmlStreamWriter* writer) const
{
    xml::writeWrapperStart(writer, kHubWrapper, kHubNamespace, m_ts);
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
    return xml::kindElement(iq, kHubWrapper, QLatin1String(element));
}

} // namespace xmpp::iq
